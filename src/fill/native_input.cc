// The native side of the "native" hook action: reading the request on the UI thread, the guard and
// the answer on a native-input worker.
#include "fill/native_input.h"

#include <charconv>
#include <utility>

#include "base/json.h"
#include "base/log.h"
#include "base/utf8.h"
#include "fill/fill_workers.h"
#include "fill/text_utf8.h"
#include "platform/ui_thread.h"
#include "shell/bridge.h"
#include "shell/tabs.h"

namespace zorvel::fill {

namespace {

// ---- the guard's word lists --------------------------------------------------------------------

// Texts a point target may begin with (after blanks and plus signs) and still pass: the add,
// save-entry, cancel and delete buttons of multi-entry lists. Tested before the blocked words, so
// "取消提交" passes.
constexpr std::string_view kListButtonPrefixes[] = {"添加",     "新增",     "增加", "继续添加",
                                                    "保存本条", "保存此条", "取消", "删除"};

// Words that make a target submit-like wherever they stand in its prepared text.
constexpr std::string_view kSubmitWords[] = {"提交",   "投递",   "申请职位", "立即申请", "确认申请", "我要申请", "报名",
                                             "下一步", "完成并", "发送",     "submit",   "apply",    "send"};

// Whole texts that are submit-like, and a phrase that is wherever it stands.
constexpr std::string_view kSubmitWholeTexts[] = {"next", "申请"};
constexpr std::string_view kSubmitPhrase = "next step";

// Keys a key request may press; Enter only with the page's enter_safe mark.
constexpr std::string_view kAllowedKeys[] = {"Tab", "Escape", "ArrowUp", "ArrowDown", "Backspace"};
constexpr std::string_view kEnterKey = "Enter";

constexpr size_t kMaxTypedChars = 2000;

constexpr std::string_view kFullWidthPlus = "＋";

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view skip_blanks_and_pluses(std::string_view text) {
  for (;;) {
    if (text.starts_with(' ') || text.starts_with('+')) {
      text.remove_prefix(1);
    } else if (text.starts_with(kFullWidthPlus)) {
      text.remove_prefix(kFullWidthPlus.size());
    } else {
      return text;
    }
  }
}

std::optional<std::string> point_refusal(const NativeInputRequest& r) {
  if (iequals_ascii(r.target_type, "submit")) return "blocked-submit";
  const std::string prepared = collapse_and_lower(r.target_text);
  const std::string_view skipped = skip_blanks_and_pluses(prepared);
  for (auto prefix : kListButtonPrefixes) {
    if (skipped.starts_with(prefix)) return std::nullopt;
  }
  for (auto word : kSubmitWords) {
    if (prepared.find(word) != std::string::npos) return "blocked-submit";
  }
  for (auto whole : kSubmitWholeTexts) {
    if (prepared == whole) return "blocked-submit";
  }
  if (prepared.find(kSubmitPhrase) != std::string::npos) return "blocked-submit";
  return std::nullopt;
}

// A 64-bit float as the query gives it ("12.5", "+3", "-1e2"); none when the whole text is not one.
std::optional<double> parse_coordinate(std::string_view text) {
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool is_active_tab(const platform::AppHandle& app, const std::string& label) {
  platform::require_ui_thread(app->shell(), "is_active_tab");
  return app->state<shell::Tabs>().active == label;
}

void reply(const platform::AppHandle& app, const std::string& label, uint64_t id, std::string_view message) {
  shell::eval_in(app, label, native_done_script(id, message), std::string(shell::kFillScriptWorld));
}

}  // namespace

std::string_view native_op_name(NativeOp op) {
  switch (op) {
    case NativeOp::Click: return "click";
    case NativeOp::Type: return "type";
    case NativeOp::Key: return "key";
  }
  return "click";
}

std::optional<uint64_t> parse_request_id(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

NativeParse read_native_request(const platform::AppHandle& app, const std::string& label, const base::Url& hook,
                                const base::QueryMap& query, bool active) {
  NativeParse out;
  const std::string* id_text = base::query_param(query, "id");
  std::optional<uint64_t> id = id_text ? parse_request_id(*id_text) : std::nullopt;
  if (!id) {
    out.reason = "bad-id";
    return out;
  }
  out.reply_id = *id;
  std::string fragment_text;
  if (hook.fragment && hook.fragment->starts_with("t=")) fragment_text = base::percent_decode(hook.fragment->substr(2));

  NativeInputRequest r;
  const std::string* op = base::query_param(query, "op");
  if (op && *op == "click") {
    r.op = NativeOp::Click;
  } else if (op && *op == "type") {
    r.op = NativeOp::Type;
    r.text = std::move(fragment_text);
  } else if (op && *op == "key") {
    r.op = NativeOp::Key;
    if (auto key = base::query_param(query, "key")) r.text = *key;
  } else {
    out.reason = "bad-op";
    return out;
  }
  std::optional<double> x, y;
  if (auto v = base::query_param(query, "x")) x = parse_coordinate(*v);
  if (auto v = base::query_param(query, "y")) y = parse_coordinate(*v);
  r.x = x.value_or(0);
  r.y = y.value_or(0);
  r.has_point = x && y;
  if (r.op != NativeOp::Key && !r.has_point) {
    out.reason = "bad-point";
    return out;
  }
  if (auto v = base::query_param(query, "target_text")) r.target_text = *v;
  if (auto v = base::query_param(query, "target_type")) r.target_type = *v;
  if (auto v = base::query_param(query, "enter_safe")) r.enter_safe = *v == "1";
  r.id = *id;
  r.app = app;
  r.label = label;
  r.active = active;
  out.request = std::move(r);
  return out;
}

std::optional<std::string> check_native_input(const NativeInputRequest& r, bool active) {
  if (!active) return "tab-not-active";
  if (r.has_point) {
    if (auto refusal = point_refusal(r)) return refusal;
  }
  if (r.op == NativeOp::Type && (r.text.empty() || base::count_code_points(r.text) > kMaxTypedChars)) return "bad-text";
  if (r.op == NativeOp::Key) {
    if (r.text == kEnterKey) return r.enter_safe ? std::nullopt : std::optional<std::string>("blocked-enter");
    for (auto key : kAllowedKeys) {
      if (r.text == key) return std::nullopt;
    }
    return "bad-key";
  }
  return std::nullopt;
}

std::string native_done_script(uint64_t id, std::string_view message) {
  return "window.__zorvelNativeDone&&window.__zorvelNativeDone(" + std::to_string(id) + ",false," +
         base::to_compact(base::Json(std::string(message))) + ")";
}

void native_input_thread(const NativeInputRequest& request) {
  // This platform performs no trusted input: a request the guard lets through is answered so.
  const std::string reason = check_native_input(request, request.active).value_or("unsupported-platform");
  base::print_error_line("[native] id=" + std::to_string(request.id) +
                         " op=" + std::string(native_op_name(request.op)) + " -> false " + reason);
  reply(request.app, request.label, request.id, reason);
}

void handle_native_request(const platform::AppHandle& app, const std::string& label, const base::Url& hook,
                           const base::QueryMap& query) {
  const bool active = is_active_tab(app, label);
  NativeParse parsed = read_native_request(app, label, hook, query, active);
  if (!parsed.request) {
    reply(app, label, parsed.reply_id, parsed.reason);
    return;
  }
  auto request = std::make_shared<NativeInputRequest>(std::move(*parsed.request));
  auto started = spawn_fill_worker(app, kNativeWorkers, "fill-native", [request] { native_input_thread(*request); });
  // A page that keeps more requests in flight than the workers take gets its answer at once.
  if (!started) reply(app, label, request->id, kWorkersBusy);
}

}  // namespace zorvel::fill
