/*
 * Posts a fill request to the service under the person's session and turns the answer into a
 * reply, a price and a log line. post_fill_request returns the JSON body or an error text;
 * parse_plan_reply and parse_step_reply then take out their member and the usage counts. cost_cny
 * prices those counts with a peak flag such as now_and_peak_flag gives, and append_ai_usage adds
 * an entry to the usage log. Failures of the request come back as texts, those of the log are
 * dropped.
 */
#include "fill/ai_client.h"

#include <algorithm>
#include <cstdio>

#include "base/fs.h"
#include "base/http.h"
#include "base/time.h"
#include "base/url.h"
#include "base/utf8.h"
#include "shell/origins.h"
#include "shell/session_cookie.h"

namespace zorvel::fill {

namespace {

constexpr size_t kModelNameChars = 60;
constexpr size_t kErrorTextChars = 80;

std::optional<base::Url> service_origin_url(const platform::AppHandle& app) {
  auto parsed = base::parse_url(app->state<shell::Origins>().service);
  if (!parsed || !parsed->host) return std::nullopt;
  return *parsed;
}

std::string cut_error_text(const base::Json* body) {
  if (!body || !body->is_object()) return {};
  auto it = body->find("error");
  if (it == body->end() || !it->is_string()) return {};
  // Cut by code points, not bytes, so no character is split.
  return base::first_chars(it->get_ref<const std::string&>(), kErrorTextChars);
}

uint64_t count_at(const base::Json& reply, std::string_view pointer) {
  const base::Json* v = base::json_at(reply, pointer);
  if (!v) return 0;
  // Tested before the signed case, which also accepts unsigned numbers: a value above the int64
  // range would turn negative there and count as 0.
  if (v->is_number_unsigned()) return v->get<uint64_t>();
  if (v->is_number_integer()) {
    const auto n = v->get<int64_t>();
    return n >= 0 ? static_cast<uint64_t>(n) : 0;
  }
  return 0;
}

// Only the member itself is required. A missing model reads as "server" and a missing count as 0.
Result<ServiceReply> parse_reply(const base::Json& reply, const char* member, std::string_view missing) {
  if (!reply.is_object()) return fail(std::string(missing));
  auto it = reply.find(member);
  if (it == reply.end() || !it->is_object()) return fail(std::string(missing));
  ServiceReply out;
  out.text = base::to_compact(*it);
  auto model = reply.find("model");
  out.model = base::first_chars(
      model != reply.end() && model->is_string() ? model->get_ref<const std::string&>() : std::string("server"),
      kModelNameChars);
  out.in = count_at(reply, "/usage/in");
  out.hit = count_at(reply, "/usage/hit");
  out.out = count_at(reply, "/usage/out");
  return out;
}

}  // namespace

std::optional<std::string> service_session_cookie(const platform::AppHandle& app) {
  auto service = service_origin_url(app);
  if (!service) return std::nullopt;
  shell::SessionCookieQuery query;
  query.host = *service->host;
  query.wait = kCookieReadWait;
  return shell::read_session_cookie(app, query);
}

// 401 and 404 have fixed texts whatever the body says; otherwise the server's own text comes
// first, so the 429 text shows only when the body has none.
std::string server_error_message(long status, const base::Json* body) {
  if (status == 401) return std::string(kNotLoggedInText);
  if (status == 404) return std::string(kNoPlanEndpointText);
  if (std::string text = cut_error_text(body); !text.empty()) return text;
  if (status == 429) return std::string(kTooManyText);
  return std::string(kHttpStatusText) + std::to_string(status);
}

std::string reply_not_json_error() { return "服务器返回的不是 JSON"; }

Result<base::Json> post_fill_request(const platform::AppHandle& app, const FillAiConfig& config, std::string_view path,
                                     const base::Json& body, std::chrono::seconds timeout) {
  // Checked before the cookie is read, so a refused channel causes neither a cookie read nor a
  // request.
  if (config.channel == "direct") return fail(std::string(kDirectChannelText));
  if (config.channel != "proxy") return fail(std::string(kUnknownChannelText) + config.channel);
  auto cookie = service_session_cookie(app);
  if (!cookie) return fail(std::string(kNotLoggedInText));
  auto service = service_origin_url(app);
  if (!service) return fail(std::string(kNoConnectionText));

  base::HttpRequest request;
  request.method = "POST";
  // origin() ends without a slash, so path must start with one; a path in the service URL itself
  // is not used.
  request.url = service->origin() + std::string(path);
  request.headers = {{"Cookie", *cookie}, {"Accept", "application/json"}, {"Content-Type", "application/json"}};
  request.body = base::to_compact(body);
  request.timeout = timeout;
  // A client that is stopping does not wait for the service: the request ends within about a second
  // of the stop, not at its timeout.
  request.cancelled = [&app] { return app->workers().stopping(); };
  base::HttpOutcome outcome = base::http_send(request);

  if (auto* response = std::get_if<base::HttpResponse>(&outcome)) {
    auto doc = base::parse_json(response->body);
    if (!doc) return fail(reply_not_json_error());
    return std::move(*doc);
  }
  if (auto* status = std::get_if<base::StatusFailure>(&outcome)) {
    auto doc = base::parse_json(status->response.body);
    return fail(server_error_message(status->response.status, doc ? &*doc : nullptr));
  }
  const auto& transport = std::get<base::TransportFailure>(outcome);
  // A body too large to read is a reply that cannot be read, not a missing connection.
  if (transport.kind == base::TransportKind::TooLarge) return fail(reply_not_json_error());
  return fail(std::string(kNoConnectionText));
}

Result<ServiceReply> parse_plan_reply(const base::Json& reply) {
  return parse_reply(reply, "plan", kNoPlanInReplyText);
}
Result<ServiceReply> parse_step_reply(const base::Json& reply) {
  return parse_reply(reply, "action", kNoActionInReplyText);
}

bool is_peak_time(base::WallTime t) {
  const base::UtcDateTime utc = base::utc_from_wall(t);
  const bool weekday = utc.weekday >= 1 && utc.weekday <= 5;
  // Both ends count: 01:00 to 03:59 and 06:00 to 09:59 UTC, which is 09:00 to 11:59 and 14:00 to
  // 17:59 at UTC+8.
  const unsigned h = utc.hour;
  return weekday && ((h >= 1 && h <= 3) || (h >= 6 && h <= 9));
}

// One clock reading serves both fields, so the flag belongs to the time stamp. A time before 1970
// becomes 0 instead of wrapping to a huge number.
TsPeak now_and_peak_flag(const platform::AppHandle& app) {
  const base::WallTime now = app->clock().wall_now();
  return {static_cast<uint64_t>(std::max<int64_t>(now.secs, 0)), is_peak_time(now)};
}

// Prices are per million. With in 1,000,000, hit 400,000, out 100,000, prices 1 (miss), 0.5 (hit)
// and 2 (out) and a rate of 7, the sum is 600,000 + 200,000 + 200,000, so the cost is 7 at peak
// and 3.5 otherwise.
double cost_cny(const ServiceReply& usage, const FillAiConfig& config, bool peak) {
  const uint64_t miss = usage.in > usage.hit ? usage.in - usage.hit : 0;
  const double base = (static_cast<double>(miss) * config.in_miss + static_cast<double>(usage.hit) * config.in_hit) +
                      static_cast<double>(usage.out) * config.out;
  const double cost = base / 1'000'000.0 * config.usd_cny;
  return peak ? cost * 1.0 : cost * 0.5;
}

uint64_t elapsed_ms(base::Nanos span) {
  if (span.count() < 0) return 0;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(span);
  const auto nanos = (span - secs).count();
  // Rounds down: 1,234,567,890 ns gives 1000 + 234 = 1234 ms.
  return static_cast<uint64_t>(secs.count()) * 1000 + static_cast<uint64_t>(nanos) / 1'000'000;
}

std::string to_log_json(const base::Json& value) {
  const std::string text = base::to_compact(value);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t cp = base::next_code_point(text, i);
    if (base::is_log_escaped(cp)) {
      // Room for six characters and the terminator; is_log_escaped accepts nothing above U+2069,
      // so four hex digits are enough.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out.append(text, start, i - start);
    }
  }
  return out;
}

void append_ai_usage(const platform::AppHandle& app, const base::Json& entry) {
  auto dir = base::data_dir(app->env());
  if (!dir) return;
  (void)base::create_dir_all(*dir);
  // One write per line: each lands whole at the end, whatever other requests write meanwhile.
  (void)base::append_to_file(*dir / kUsageLogName, to_log_json(entry) + "\n");
}

}  // namespace zorvel::fill
