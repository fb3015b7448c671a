// The generated application form of the fill benchmarks.

// A generated form: ten sections of Element-style form items, cycling through text inputs,
// read-only selects, date editors, native selects and radio groups, with an add button per list.
export function generatedForm(total = 300) {
  const sections = ['基本信息', '教育经历', '实习经历', '项目经历', '获奖经历', '证书', '家庭成员', '求职意向', '语言能力', '其他信息'];
  const labels = ['姓名', '学校名称', '公司名称', '项目名称', '奖项名称', '证书名称', '成员姓名', '意向城市', '语种', '备注',
    '专业', '职位', '开始时间', '结束时间', '描述', '联系电话', '邮箱', '学历', '获奖时间', '关系'];
  const control = (i) => {
    switch (i % 5) {
      case 0: return '<div class="el-input"><input type="text" class="el-input__inner"></div>';
      case 1: return '<div class="el-select"><div class="el-input"><input readonly class="el-input__inner" placeholder="请选择"></div></div>';
      case 2: return '<div class="el-date-editor el-input"><input class="el-input__inner" placeholder="选择月份"></div>';
      case 3: return '<select><option>请选择</option><option>本科</option><option>硕士</option></select>';
      default: return `<div class="el-radio-group"><label class="el-radio"><input type="radio" name="r${i}">是</label><label class="el-radio"><input type="radio" name="r${i}">否</label></div>`;
    }
  };
  let html = '<!doctype html><meta charset="utf-8"><style>.el-form-item{display:flex}</style><form class="el-form">';
  const per = Math.ceil(total / sections.length);
  for (let i = 0; i < total; i++) {
    if (i % per === 0) {
      if (i) html += '<button type="button"><span>+ 添加' + sections[(i / per) - 1] + '</span></button>';
      html += `<h3 class="section-title">${sections[i / per]}</h3>`;
    }
    const req = i % 3 === 0 ? ' is-required' : '';
    html += `<div class="el-form-item${req}"><label class="el-form-item__label">${labels[i % labels.length]}</label>` +
      `<div class="el-form-item__content">${control(i)}</div></div>`;
  }
  return html + '</form>';
}
