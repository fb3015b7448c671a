#pragma once
// "ai-plan" requests of the fill bundle: plan, cache-put and step. Each request runs on an AI worker,
// is checked, answered from the plan cache (fill-plans/ in the data directory) when it can be, else
// sent to the service within a rate window, and answered exactly once by a script callback in the
// fill world of the tab that asked.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/json.h"
#include "base/url.h"
#include "fill/ai_config.h"
#include "platform/app.h"
#include "shell/actions.h"

namespace zorvel::fill {

inline constexpr size_t kMaxPayloadBytes = 1'572'864;
inline constexpr size_t kMaxHostBytes = 200;
inline constexpr size_t kMaxFpBytes = 32;
inline constexpr size_t kMaxOutlineFields = 600;
inline constexpr size_t kMaxOutlineButtons = 100;
inline constexpr size_t kMaxPlanBytes = 65'536;
inline constexpr size_t kMaxPlanStringChars = 64;
inline constexpr size_t kMaxModelNameBytes = 60;

inline constexpr size_t kPlanWindowLimit = 20;
inline constexpr std::chrono::seconds kPlanWindowSpan{600};
inline constexpr size_t kStepWindowLimit = 120;
inline constexpr std::chrono::seconds kStepWindowSpan{60};
inline constexpr std::chrono::seconds kStepTimeout{20};

inline constexpr size_t kMaxStepBytes = 16'384;
inline constexpr size_t kMaxStepHistory = 8;
inline constexpr size_t kMaxStepOptions = 50;

inline constexpr std::string_view kPlanCacheDir = "fill-plans";
inline constexpr std::string_view kAiOffText = "AI 未启用";
inline constexpr std::string_view kPlanRateText = "AI 调用太频繁，稍后再试";

// One "ai-plan" request on its way to its worker.
struct AiPlanJob {
  platform::AppHandle app;
  std::string label;
  std::optional<std::string> payload;  // the hook's fragment as the URL holds it (still percent-encoded)
  uint64_t id = 0;
  // The host of the document the asking tab showed when the request arrived; the plan cache is keyed
  // by it, not by the host the payload names, so one site can neither read nor fill another's plans.
  std::string tab_host;
};

// A rate window: the monotonic instants of admitted requests, pruned of those `span` old or older.
struct RequestWindow {
  std::mutex mu;
  std::deque<base::Instant> times;
};
// Drops the instants whose age is `span` or more, keeping the order of the rest.
void prune_request_times(std::deque<base::Instant>& times, base::Instant now, std::chrono::seconds span);
// Admits a request (recording `now`) unless `limit` already count in the window.
bool admit_request(RequestWindow& window, base::Instant now, size_t limit, std::chrono::seconds span);

// The two process-wide windows.
RequestWindow& plan_window(const platform::AppHandle& app);
RequestWindow& step_window(const platform::AppHandle& app);

// Starts the request's worker; when none can be had, the tab is answered at once. UI thread.
void spawn_ai_plan_thread(const platform::AppHandle& app, const std::string& label, uint64_t id,
                          std::optional<std::string> payload, std::string tab_host);
void ai_plan_thread(const AiPlanJob& job);

// Every outcome is a reply object: {"msg": ..., "ok": false} or the op's success reply.
base::Json ai_plan_request(const platform::AppHandle& app, const std::optional<std::string>& payload,
                           const std::string& tab_host);

// "window.__zorvelAiDone&&window.__zorvelAiDone(<id>,<reply>)" in the fill world of `label`, when that
// tab is still open.
void deliver_ai_reply(const platform::AppHandle& app, const std::string& label, uint64_t id, const base::Json& reply);
std::string ai_done_script(uint64_t id, const base::Json& reply);

std::optional<std::string> valid_model_name(const base::Json* value);
std::string request_model_or_default(const base::Json& object, const std::string& configured);
bool json_strings_within_limit(const base::Json& value);

// The plan cache key (64 hex digits) and the file it names.
std::string plan_cache_key(const std::string& host, const std::string& fp, const base::Json& schema,
                           const FillAiConfig& config);
std::optional<std::string> read_cached_plan_text(const std::string& path);
// At start-up: removes the temporary files that a run which ended in the middle of a cache write left
// in fill-plans/ of `data_dir` (those of plan files only, "<32 hex digits>.json"); every other file
// stays.
void tidy_plan_cache(const std::filesystem::path& data_dir);
std::optional<base::Json> parse_cached_plan(const std::string& text);

// Steps (op "step"): the shape, size and identity-key checks, then the request.
bool is_sensitive_key(std::string_view key);
base::Json ai_step_checks_and_request(const platform::AppHandle& app, const FillAiConfig& config,
                                      const base::Json& payload);
base::Json ai_step_request(const platform::AppHandle& app, const FillAiConfig& config, const base::Json& payload);

// The digest of the planner prompt (64 hex digits), part of every cache key.
const std::string& planner_prompt_digest();

base::Json refusal(std::string_view message);

// "ai-plan": an AI plan, cache-put or step request of a tab, its payload in the hook's fragment;
// answered from an AI worker in the asking tab. UI thread.
void handle_ai_plan(const platform::AppHandle& app, const shell::ActionRequest& request);

}  // namespace zorvel::fill
