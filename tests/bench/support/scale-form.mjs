// The generated pages of the scaling benchmark (tests/bench/fill-scale.mjs).

// The fields the profile answers, at the top of the form: texts, a native select and a radio group.
const ANSWERED = [
  ['姓名', '<input type="text">'],
  ['手机号码', '<input type="text">'],
  ['邮箱', '<input type="text">'],
  ['学历', '<select><option value="">请选择</option><option>本科</option><option>硕士</option><option>博士</option></select>'],
  ['性别', '<label><input type="radio" name="gender">男</label><label><input type="radio" name="gender">女</label>'],
];

// A question the profile cannot answer, i-th of the page, as one of five kinds of control.
function question(i) {
  switch (i % 5) {
    case 0: return '<input type="text">';
    case 1: return '<textarea></textarea>';
    case 2: return `<select><option value="">请选择</option><option>甲类${i}</option><option>乙类${i}</option></select>`;
    case 3: return `<label><input type="radio" name="q${i}">同意${i}</label><label><input type="radio" name="q${i}">不同意${i}</label>`;
    default: return `<label><input type="checkbox">选项${i}</label>`;
  }
}

/**
 * A form of `total` fields laid out flat, as long generated questionnaires are: every form item a
 * child of the one form, a heading every 50 items, the first items the profile's, the rest
 * questions it cannot answer. Half the items are library-style (a label element with an item-label
 * class), half plain (a bare label before the control).
 */
export function scaleForm(total) {
  let html = '<!doctype html><meta charset="utf-8"><style>.item{display:flex;gap:8px;margin:4px 0}' +
    '.item>label:first-child,.item>.item-label{width:160px}</style><form>';
  for (let i = 0; i < total; i++) {
    if (i % 50 === 0) html += `<h3>${i ? `第${i / 50 + 1}部分 补充问题` : '基本信息'}</h3>`;
    const [label, control] = i < ANSWERED.length ? ANSWERED[i] : [`补充问题${i}`, question(i)];
    const head = i % 2 ? `<span class="item-label">${label}</span>` : `<label>${label}</label>`;
    html += `<div class="item">${head}<div>${control}</div></div>`;
  }
  return html + '</form>';
}

/** The answered fields of scaleForm with a native school select of `options` options whose last is the profile's school. */
export function bigSelectForm(options, school) {
  let opts = '<option value="">请选择</option>';
  for (let i = 0; i < options; i++) opts += `<option>候选学校${i}</option>`;
  opts += `<option>${school}</option>`;
  const items = ANSWERED.slice(0, 3).concat([['学校名称', `<select>${opts}</select>`]]);
  return '<!doctype html><meta charset="utf-8"><style>.item{display:flex;gap:8px}</style><form>' +
    items.map(([l, c]) => `<div class="item"><label>${l}</label><div>${c}</div></div>`).join('') + '</form>';
}
