#pragma once
// The AI service client shared by plan and step requests: the channel rule, the service session
// cookie, the POST with its headers and timeout, the reading of the service's reply, the cost figure
// with its peak-hour flag, and the usage log fill-ai-usage.jsonl. Everything here runs on AI request
// workers, never on the UI thread (the cookie read waits for it).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/json.h"
#include "base/result.h"
#include "fill/ai_config.h"
#include "platform/app.h"

namespace zorvel::fill {

inline constexpr std::string_view kPlanPath = "/api/v1/fill/plan";
inline constexpr std::string_view kStepPath = "/api/v1/fill/step";
inline constexpr std::string_view kUsageLogName = "fill-ai-usage.jsonl";

// The failure texts the page shows.
inline constexpr std::string_view kDirectChannelText =
    "direct 通道只在调试版可用（正式版经服务器生成，本机不存模型密钥）";
inline constexpr std::string_view kUnknownChannelText = "未知通道 ";
inline constexpr std::string_view kNotLoggedInText = "请先在主窗口登录 Zorvel";
inline constexpr std::string_view kNoConnectionText = "连不上服务器";
inline constexpr std::string_view kNoPlanEndpointText = "服务器还没有 AI 填写计划接口";
inline constexpr std::string_view kTooManyText = "AI 填写次数用完了或太频繁，稍后再试";
inline constexpr std::string_view kHttpStatusText = "服务器 HTTP ";
inline constexpr std::string_view kNoPlanInReplyText = "服务器回复里没有计划";
inline constexpr std::string_view kNoActionInReplyText = "服务器回复里没有动作";

// How long a worker waits for the UI thread to read the main window's cookies.
inline constexpr std::chrono::seconds kCookieReadWait{5};

// What the service's reply says: the plan's or action's compact JSON text, the model's name (at most
// 60 characters) and the call's token counts.
struct ServiceReply {
  std::string text;
  std::string model;
  uint64_t in = 0, hit = 0, out = 0;
};

// POSTs `body` (compact JSON) to the service origin followed by `path` with the session cookie.
// Gives the reply document or the failure text for the user. A request in flight when the client
// stops (the workers are stopping) ends within about a second, as a missing connection. Worker
// threads only.
Result<base::Json> post_fill_request(const platform::AppHandle& app, const FillAiConfig& config, std::string_view path,
                                     const base::Json& body, std::chrono::seconds timeout);

// "js_session=<value>" (shell/session_cookie.h): the first "js_session" cookie domain-matching the
// service host, read for its own address, of the first web view of window "main" on that host (any
// port); none otherwise. Looked up afresh for every request. Worker threads only: it waits for the
// UI thread, at most kCookieReadWait.
std::optional<std::string> service_session_cookie(const platform::AppHandle& app);

// The failure text for a status of 400 or above, with the reply's JSON body when it had one.
std::string server_error_message(long status, const base::Json* body);
std::string reply_not_json_error();

Result<ServiceReply> parse_plan_reply(const base::Json& reply);
Result<ServiceReply> parse_step_reply(const base::Json& reply);

// Unix seconds (UTC) and whether that instant is in the model vendor's peak hours: Monday to Friday,
// 01:00-03:59 and 06:00-09:59 UTC.
struct TsPeak {
  uint64_t ts = 0;
  bool peak = false;
};
TsPeak now_and_peak_flag(const platform::AppHandle& app);
bool is_peak_time(base::WallTime t);

// The call's cost in yuan; off peak at half price.
double cost_cny(const ServiceReply& usage, const FillAiConfig& config, bool peak);

// Whole milliseconds of a monotonic span (seconds × 1000 + nanoseconds ÷ 1,000,000).
uint64_t elapsed_ms(base::Nanos span);

// Appends `entry` as one compact JSON line to the usage log in the data directory (created when
// missing), in one write, so that entries of concurrent requests never interleave. Every failure is
// silent. Control and direction-changing characters of remote texts (model names, error texts) are
// written as JSON escapes.
void append_ai_usage(const platform::AppHandle& app, const base::Json& entry);

// Compact JSON with C0, DEL, C1, line and paragraph separators and bidirectional controls written as
// \uXXXX escapes.
std::string to_log_json(const base::Json& value);

}  // namespace zorvel::fill
