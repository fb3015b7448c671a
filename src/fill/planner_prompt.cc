// The planner prompt: the text that tells a planning model how to turn a form outline and a profile
// structure into a fill plan. The service makes the plans and this client never sends the text; its
// digest is part of every plan-cache key, so plans cached under another prompt are never reused.
#include <string>
#include <string_view>

#include "base/sha256.h"
#include "fill/ai_plan.h"

namespace zorvel::fill {

namespace {

constexpr std::string_view kPlannerPrompt =
    "你是网申表单的填写规划助手。\r\n"
    "输入有两部分：表单大纲 outline（字段与按钮的脱敏描述）和资料结构 schema（只有键名与类型，没有任何取值）。\r\n"
    "请输出一个 JSON 对象 plan，说明每个字段应当从资料的哪个键取值、如何映射选项，不要输出任何解释文字。\r\n"
    "plan.items 是数组，每一项写明字段编号 id、资料来源 source、操作 op 以及可选的选项映射 map。\r\n"
    "source 只能引用 schema 中出现过的键；没有把握的字段不要写，宁缺毋滥。\r\n"
    "不要编造取值，不要猜测手机号、证件号、邮箱等身份与联系方式。\r\n"
    "选择题只映射大纲中给出的选项文本，选项文本必须逐字照抄。\r\n"
    "日期字段写明精度（年、年月或年月日），不要补出资料里没有的日子。\r\n"
    "多条目列表（教育经历、实习经历、项目经历等）按条目顺序给出，需要新增条目时写明新增按钮的编号。\r\n"
    "提交、投递、申请、保存、确认、下一步等按钮一律不要操作，也不要出现在 plan 中。\r\n"
    "附件上传字段只标注类型（简历、证书、证件照、生活照），不要写文件名。\r\n"
    "如果大纲与 schema 无法对应，输出 {\"items\":[]}。\r\n";

}  // namespace

const std::string& planner_prompt_digest() {
  static const std::string digest = base::sha256_hex(kPlannerPrompt);
  return digest;
}

}  // namespace zorvel::fill
