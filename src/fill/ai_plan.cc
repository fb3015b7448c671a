// "ai-plan": plan, cache-put and step requests of the fill bundle, on AI workers.
#include "fill/ai_plan.h"

#include <filesystem>
#include <utility>

#include "base/fs.h"
#include "base/sha256.h"
#include "base/url.h"
#include "base/utf8.h"
#include "fill/ai_client.h"
#include "fill/fill_workers.h"
#include "fill/native_input.h"
#include "fill/text_utf8.h"
#include "shell/bridge.h"
#include "shell/tabs.h"

namespace zorvel::fill {

namespace {

using base::Json;

// Plans and steps are counted apart, so a burst of steps cannot use up the allowance for plans.
struct AiWindows {
  RequestWindow plans;
  RequestWindow steps;
};

// The lock covers only the lookup and registration. The request times behind the returned
// reference are guarded by each window's own mutex.
AiWindows& windows(const platform::AppHandle& app) {
  // Workers may be the first to ask: registering must not race.
  static std::mutex registering;
  std::lock_guard lock(registering);
  if (!app->has_state<AiWindows>()) app->register_state(std::make_shared<AiWindows>());
  return app->state<AiWindows>();
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// True only for a string member of 1 to `max` bytes; a missing member, another kind and an empty
// string all fail alike. The length is in bytes, so a non-ASCII host reaches the limit with fewer
// characters.
bool string_of_bytes(const Json& object, const char* key, size_t max, bool hex_only) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return false;
  const auto& s = it->get_ref<const std::string&>();
  if (s.empty() || s.size() > max) return false;
  if (hex_only) {
    for (char c : s) {
      if (!is_hex_digit(c)) return false;
    }
  }
  return true;
}

// Does not test that `object` is an object, unlike the helper of the same name in ai_config.cc;
// callers establish that first.
const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Names the file by the first 32 of the key's 64 hex digits. tidy_plan_cache recognises exactly
// this form, so the two must change together. Without a data directory there is no path, and
// requests go on without the cache.
std::optional<std::filesystem::path> cache_file(const platform::AppHandle& app, const std::string& key) {
  auto dir = base::data_dir(app->env());
  if (!dir) return std::nullopt;
  return *dir / kPlanCacheDir / (key.substr(0, 32) + ".json");
}

// All three counts have the same type, so swapped arguments would compile unnoticed: the order is
// hit, in, out.
Json usage_counts(uint64_t hit, uint64_t in, uint64_t out) { return Json{{"hit", hit}, {"in", in}, {"out", out}}; }

// Relies on ai_plan_request having checked "plan", because at() throws on a missing member. The
// "ts" written here is not consulted by cache_hit, so age alone does not retire an entry.
Json cache_put(const platform::AppHandle& app, const FillAiConfig& config, const Json& payload,
               const std::optional<std::filesystem::path>& path) {
  if (path) {
    (void)base::create_dir_all(path->parent_path());
    Json file = {{"model", request_model_or_default(payload, config.model)},
                 {"plan", payload.at("plan")},
                 {"ts", now_and_peak_flag(app).ts}};
    (void)base::write_file_atomic(*path, base::to_compact(file));  // a failed write still answers ok
  }
  return Json{{"ok", true}};
}

// Each reason not to use the cache gives none, which sends the caller on to live_plan. A missing,
// unreadable or malformed file is therefore an ordinary miss and not an error for the page.
std::optional<Json> cache_hit(const platform::AppHandle& app, const FillAiConfig& config, const Json& payload,
                              const std::optional<std::filesystem::path>& path, const std::string& host) {
  // The mere presence of "repair" skips the cache, whatever its kind, since a repair request asks
  // for a new plan and not the stored one. live_plan forwards the member only when it is an
  // object.
  if (payload.contains("repair")) return std::nullopt;
  if (auto n = member(payload, "nocache"); n && n->is_boolean() && n->get<bool>()) return std::nullopt;
  if (!path) return std::nullopt;
  auto text = read_cached_plan_text(path->string());
  if (!text) return std::nullopt;
  auto file = parse_cached_plan(*text);
  if (!file) return std::nullopt;
  const std::string model = request_model_or_default(*file, config.model);
  const Json* plan = file->is_object() ? member(*file, "plan") : nullptr;
  // A hit is logged with zero cost and zero tokens. It takes no place in the rate window, because
  // admission happens only in live_plan.
  append_ai_usage(app, Json{{"cached", true},
                            {"cost_cny", 0.0},
                            {"fp", payload.at("fp")},
                            {"host", host},
                            {"in", 0},
                            {"model", model},
                            {"ok", true},
                            {"out", 0},
                            {"ts", now_and_peak_flag(app).ts}});
  return Json{{"cached", true},
              {"cost_cny", 0.0},
              {"model", model},
              {"ok", true},
              {"text", plan ? base::to_compact(*plan) : std::string("null")},
              {"usage", usage_counts(0, 0, 0)}};
}

// Admits, posts, parses, logs and answers, in that order. The new plan is not stored here: the
// cache is filled only by a separate cache-put request. An admitted request that later fails still
// counts in the window, while one refused for its rate leaves no log entry.
Json live_plan(const platform::AppHandle& app, const FillAiConfig& config, const Json& payload,
               const std::string& host) {
  if (!admit_request(plan_window(app), app->clock().monotonic_now(), kPlanWindowLimit, kPlanWindowSpan)) {
    return refusal(kPlanRateText);
  }
  // The monotonic clock measures the duration, so a change of the system time cannot distort "ms".
  const base::Instant start = app->clock().monotonic_now();
  // Taken before the POST, so the price follows the start of the call: a request sent on a Monday
  // at 03:59 UTC and answered at 04:00 is still costed as peak.
  const TsPeak when = now_and_peak_flag(app);
  // Built member by member, so that host, fp, model and nocache stay out of what is sent to the
  // service.
  Json body = {{"outline", payload.at("outline")}, {"schema", payload.at("schema")}};
  if (auto r = member(payload, "repair"); r && r->is_object()) body["repair"] = *r;
  auto reply = post_fill_request(app, config, kPlanPath, body, std::chrono::seconds(config.timeout_s));
  // Folds a failed POST and a reply without a usable plan into one Result, so that a single branch
  // below logs and reports both.
  Result<ServiceReply> parsed = reply ? parse_plan_reply(*reply) : Result<ServiceReply>(std::unexpected(reply.error()));
  if (!parsed) {
    // No model name came back on this path, so the configured one is logged.
    append_ai_usage(app, Json{{"channel", config.channel},
                              {"err", parsed.error()},
                              {"fp", payload.at("fp")},
                              {"host", host},
                              {"model", config.model},
                              {"ok", false},
                              {"ts", when.ts}});
    return refusal(parsed.error());
  }
  const double cost = cost_cny(*parsed, config, when.peak);
  const uint64_t ms = elapsed_ms(app->clock().monotonic_now() - start);
  append_ai_usage(app, Json{{"cached", false},
                            {"channel", config.channel},
                            {"cost_cny", cost},
                            {"fp", payload.at("fp")},
                            {"hit", parsed->hit},
                            {"host", host},
                            {"in", parsed->in},
                            {"model", parsed->model},
                            {"ms", ms},
                            {"ok", true},
                            {"out", parsed->out},
                            {"peak", when.peak},
                            {"repair", payload.contains("repair")},
                            {"ts", when.ts}});
  return Json{{"cached", false},
              {"cost_cny", cost},
              {"model", parsed->model},
              {"ms", ms},
              {"ok", true},
              {"text", parsed->text},
              {"usage", usage_counts(parsed->hit, parsed->in, parsed->out)}};
}

}  // namespace

Json refusal(std::string_view message) { return Json{{"msg", std::string(message)}, {"ok", false}}; }

// The limit is exact: with a span of 600 seconds, an instant 599 seconds old stays and one exactly
// 600 seconds old goes.
void prune_request_times(std::deque<base::Instant>& times, base::Instant now, std::chrono::seconds span) {
  std::erase_if(times, [&](const base::Instant& t) { return now - t >= span; });
}

// Pruning, counting and recording share one lock; otherwise two workers could both see 19 of 20
// places taken and both be admitted. A refused request is not recorded, so asking again and again
// does not lengthen the wait: the next place opens when the oldest admitted instant reaches the
// span.
bool admit_request(RequestWindow& window, base::Instant now, size_t limit, std::chrono::seconds span) {
  std::lock_guard lock(window.mu);
  prune_request_times(window.times, now, span);
  if (window.times.size() >= limit) return false;
  window.times.push_back(now);
  return true;
}

RequestWindow& plan_window(const platform::AppHandle& app) { return windows(app).plans; }
RequestWindow& step_window(const platform::AppHandle& app) { return windows(app).steps; }

// Accepts 1 to 60 bytes from 33 to 126, the visible ASCII characters without the space. Anything
// else counts as no name.
std::optional<std::string> valid_model_name(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const auto& s = value->get_ref<const std::string&>();
  if (s.empty() || s.size() > kMaxModelNameBytes) return std::nullopt;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126) return std::nullopt;
  }
  return s;
}

// Serves both request payloads and cached files, which is why it tests for an object itself. An
// unacceptable name falls back to the configured one without an error.
std::string request_model_or_default(const Json& object, const std::string& configured) {
  const Json* model = object.is_object() ? member(object, "model") : nullptr;
  return valid_model_name(model).value_or(configured);
}

// Walks the whole value, object keys included; numbers, booleans and null pass. The limit is in
// code points, so 64 Chinese characters pass although they take 192 bytes in UTF-8. The caller
// limits the plan's total size first, which also bounds the recursion.
bool json_strings_within_limit(const Json& value) {
  if (value.is_string()) return base::count_code_points(value.get_ref<const std::string&>()) <= kMaxPlanStringChars;
  if (value.is_array()) {
    for (const auto& item : value) {
      if (!json_strings_within_limit(item)) return false;
    }
  }
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (base::count_code_points(key) > kMaxPlanStringChars || !json_strings_within_limit(item)) return false;
    }
  }
  return true;
}

// Whatever may change the plan goes into the digest, so another channel, model, schema or prompt
// leads to another file and old entries are just no longer found. The model is the configured one,
// not the one a payload names. Changing the pieces or their order makes every existing cache file
// unreachable.
std::string plan_cache_key(const std::string& host, const std::string& fp, const Json& schema,
                           const FillAiConfig& config) {
  base::Sha256 digest;
  for (const std::string& piece :
       {host, fp, base::to_compact(schema), config.channel + ":" + config.model, planner_prompt_digest()}) {
    // The newline keeps neighbouring pieces apart: without it, "ab" then "c" would give the same
    // digest as "a" then "bc".
    digest.update(piece);
    digest.update("\n");
  }
  return digest.finish_hex();
}

// Text that is not valid UTF-8 is treated as no entry, so a damaged file is never parsed or passed
// on to the page.
std::optional<std::string> read_cached_plan_text(const std::string& path) {
  auto text = base::read_text_file(path);
  if (!text || !base::is_valid_utf8(*text)) return std::nullopt;
  return std::move(*text);
}

void tidy_plan_cache(const std::filesystem::path& data_dir) {
  // The callback judges the name of the plan file that a temporary was meant to replace: 37
  // characters, of which 32 are lower-case hex digits and 5 are ".json". is_hex_digit would not do
  // here, as it also takes capitals.
  base::remove_atomic_write_temps(data_dir / kPlanCacheDir, [](std::string_view target) {
    constexpr size_t kStem = 32;
    if (target.size() != kStem + 5 || !target.ends_with(".json")) return false;
    for (char c : target.substr(0, kStem)) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
  });
}

std::optional<Json> parse_cached_plan(const std::string& text) {
  auto parsed = base::parse_json(text);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// Checks run from the outside in: switch, size, syntax, op, then the members that op needs. Later
// code reads those members with at(), so a new use of a member needs its check here first. A
// request that fails a check neither touches the cache nor takes a place in a rate window.
Json ai_plan_request(const platform::AppHandle& app, const std::optional<std::string>& payload_text,
                     const std::string& tab_host) {
  std::optional<FillAiConfig> config = load_fill_ai_config(app);
  if (!config) return refusal(kAiOffText);
  const std::string raw = payload_text.value_or("");
  // Measured before decoding. Percent-decoding never lengthens text, since "%7B" becomes the
  // single character "{", so this bounds the decoded payload as well.
  if (raw.size() > kMaxPayloadBytes) return refusal("payload-too-big");
  auto parsed = base::parse_json(base::percent_decode(raw));
  if (!parsed) return refusal("bad-json");
  const Json& payload = *parsed;
  const Json* op = payload.is_object() ? member(payload, "op") : nullptr;
  const std::string op_text = op && op->is_string() ? op->get<std::string>() : std::string();
  // Steps leave here, before the checks of host, fp, outline and schema, none of which they need.
  if (op_text == "step") return ai_step_checks_and_request(app, *config, payload);
  if (op_text != "plan" && op_text != "cache-put") return refusal("bad-op");

  // The payload's host is only checked for shape; the cache key and the log use `tab_host`. An
  // empty `tab_host` is refused because the plans of all documents without a host would otherwise
  // share their keys.
  if (!string_of_bytes(payload, "host", kMaxHostBytes, false) || !string_of_bytes(payload, "fp", kMaxFpBytes, true) ||
      tab_host.empty()) {
    return refusal("bad-host-or-fp");
  }
  const Json* fields = base::json_at(payload, "/outline/fields");
  const Json* buttons = base::json_at(payload, "/outline/buttons");
  if (!fields || !buttons || !fields->is_array() || !buttons->is_array()) return refusal("bad-outline");
  if (fields->size() > kMaxOutlineFields || buttons->size() > kMaxOutlineButtons) return refusal("outline-too-big");
  const Json* schema = member(payload, "schema");
  if (!schema || !schema->is_object()) return refusal("bad-schema");
  const bool put = op_text == "cache-put";
  if (put) {
    const Json* plan = member(payload, "plan");
    if (!plan) return refusal("no-plan");
    // The order matters: the size test stops an oversized plan before the recursive walk starts.
    if (!plan->is_object() || base::to_compact(*plan).size() > kMaxPlanBytes || !json_strings_within_limit(*plan)) {
      return refusal("bad-plan");
    }
  }
  const std::string key = plan_cache_key(tab_host, payload.at("fp").get<std::string>(), *schema, *config);
  const auto path = cache_file(app, key);
  if (put) return cache_put(app, *config, payload, path);
  // The cache comes before live_plan, so a stored plan is still served when the rate window is
  // full.
  if (auto hit = cache_hit(app, *config, payload, path, tab_host)) return std::move(*hit);
  return live_plan(app, *config, payload, tab_host);
}

// The id is a plain number and the reply is JSON, so both stand in the script as literals without
// further quoting. The && makes the script do nothing in a document that has not defined the
// callback.
std::string ai_done_script(uint64_t id, const Json& reply) {
  return "window.__zorvelAiDone&&window.__zorvelAiDone(" + std::to_string(id) + "," + base::to_compact(reply) + ")";
}

void deliver_ai_reply(const platform::AppHandle& app, const std::string& label, uint64_t id, const Json& reply) {
  shell::eval_in(app, label, ai_done_script(id, reply), std::string(shell::kFillScriptWorld));
}

void ai_plan_thread(const AiPlanJob& job) {
  deliver_ai_reply(job.app, job.label, job.id, ai_plan_request(job.app, job.payload, job.tab_host));
}

void spawn_ai_plan_thread(const platform::AppHandle& app, const std::string& label, uint64_t id,
                          std::optional<std::string> payload, std::string tab_host) {
  // `payload` and `tab_host` are moved into the job and must not be used after this line. `app`,
  // `label` and `id` are copied, so the busy answer below can still use them.
  auto job = std::make_shared<AiPlanJob>(AiPlanJob{app, label, std::move(payload), id, std::move(tab_host)});
  auto started = spawn_fill_worker(app, kAiWorkers, "fill-ai", [job] { ai_plan_thread(*job); });
  // More requests in flight than the workers take: the page hears so at once and nothing is counted.
  if (!started) deliver_ai_reply(app, label, id, refusal(kWorkersBusy));
}

// ---- steps ---------------------------------------------------------------------------------------

bool is_sensitive_key(std::string_view key) {
  // Trimming and ASCII lower-casing come before the comparison, so " Phone " is caught like
  // "phone".
  std::string k(trim_unicode_space(key));
  for (char& c : k) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (k.empty()) return false;
  static constexpr std::string_view kExact[] = {"qq",     "tel",    "name",    "phone",   "email",   "mobile",
                                                "idcard", "wechat", "id_card", "address", "passport"};
  // These match at the start of the key, the list above only as a whole: "family_name" and
  // "emergency_phone" are sensitive, "phone2" is not.
  static constexpr std::string_view kPrefixes[] = {"family", "emergency", "references"};
  for (auto e : kExact) {
    if (k == e) return true;
  }
  for (auto p : kPrefixes) {
    if (k.starts_with(p)) return true;
  }
  return false;
}

// Refuses badly shaped, oversized or identity-related steps before ai_step_request, so such a step
// reaches neither the service nor the step window.
Json ai_step_checks_and_request(const platform::AppHandle& app, const FillAiConfig& config, const Json& payload) {
  const Json* field = member(payload, "field");
  const Json* goal = member(payload, "goal");
  const Json* obs = member(payload, "obs");
  const Json* history = member(payload, "history");
  if (!field || !field->is_object() || !goal || !goal->is_object() || !obs || !obs->is_object() || !history ||
      !history->is_array() || history->size() > kMaxStepHistory) {
    return refusal("bad-step-shape");
  }
  // "options" may be missing, but when present it must be a list of at most 50 entries. `obs` is
  // known to be an object by now, which the lookup needs.
  if (const Json* options = member(*obs, "options");
      options && (!options->is_array() || options->size() > kMaxStepOptions)) {
    return refusal("bad-step-shape");
  }
  // The whole payload is measured, including members that are not sent on.
  if (base::to_compact(payload).size() > kMaxStepBytes) return refusal("step-too-big");
  const Json* key = base::json_at(payload, "/goal/key");
  // A missing or non-text key counts as empty and therefore as not sensitive. The conditional
  // yields a temporary string that lives until the call returns, long enough for the string_view
  // parameter.
  if (is_sensitive_key(key && key->is_string() ? key->get_ref<const std::string&>() : std::string())) {
    return refusal("identity-key");
  }
  return ai_step_request(app, config, payload);
}

// Follows the course of live_plan without a cache and with its own window of 120 requests in 60
// seconds. It reads the four members with at() and so depends on ai_step_checks_and_request having
// run.
Json ai_step_request(const platform::AppHandle& app, const FillAiConfig& config, const Json& payload) {
  if (!admit_request(step_window(app), app->clock().monotonic_now(), kStepWindowLimit, kStepWindowSpan)) {
    return refusal("step-rate");
  }
  const base::Instant start = app->clock().monotonic_now();
  const TsPeak when = now_and_peak_flag(app);
  const Json body = {{"field", payload.at("field")},
                     {"goal", payload.at("goal")},
                     {"history", payload.at("history")},
                     {"obs", payload.at("obs")}};
  // Steps use the fixed 20 seconds; the configured timeout_s applies to plans only.
  auto reply = post_fill_request(app, config, kStepPath, body, kStepTimeout);
  Result<ServiceReply> parsed = reply ? parse_step_reply(*reply) : Result<ServiceReply>(std::unexpected(reply.error()));
  if (!parsed) {
    // Step entries carry "op" and plan entries do not, which tells them apart in the shared log.
    // They hold no host or fp.
    append_ai_usage(app, Json{{"channel", config.channel},
                              {"err", parsed.error()},
                              {"model", config.model},
                              {"ok", false},
                              {"op", "step"},
                              {"ts", when.ts}});
    return refusal(parsed.error());
  }
  const double cost = cost_cny(*parsed, config, when.peak);
  const uint64_t ms = elapsed_ms(app->clock().monotonic_now() - start);
  append_ai_usage(app, Json{{"channel", config.channel},
                            {"cost_cny", cost},
                            {"hit", parsed->hit},
                            {"in", parsed->in},
                            {"model", parsed->model},
                            {"ms", ms},
                            {"ok", true},
                            {"op", "step"},
                            {"out", parsed->out},
                            {"peak", when.peak},
                            {"ts", when.ts}});
  return Json{
      {"cost_cny", cost}, {"model", parsed->model}, {"ms", ms},
      {"ok", true},       {"text", parsed->text},   {"usage", usage_counts(parsed->hit, parsed->in, parsed->out)}};
}

void handle_ai_plan(const platform::AppHandle& app, const shell::ActionRequest& request) {
  auto id_it = request.query.find("id");
  // A missing or unreadable id becomes 0, and the request still runs and is answered under that
  // number.
  const uint64_t id = id_it == request.query.end() ? 0 : parse_request_id(id_it->second).value_or(0);
  // The cache is keyed by the host of the document that sent the hook, as the engine named it when the
  // hook was asked for: by the time the queued hook runs, the tab may have committed another site.
  std::string host;
  // A document that is not a web page or has no host leaves `host` empty. Plan and cache-put
  // requests are then refused as "bad-host-or-fp", while steps do not look at it.
  if (auto parsed = base::parse_url(request.sender.document); parsed && parsed->is_web() && parsed->host) {
    host = *parsed->host;
  }
  spawn_ai_plan_thread(app, request.label, id, request.hook.fragment, std::move(host));
}

}  // namespace zorvel::fill
