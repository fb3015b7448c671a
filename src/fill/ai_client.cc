#include "fill/ai_client.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "base/fs.h"
#include "base/http.h"
#include "base/time.h"
#include "base/url.h"
#include "fill/text_utf8.h"
#include "shell/origins.h"

namespace zorvel::fill {

namespace {

constexpr size_t kModelNameChars = 60;
constexpr size_t kErrorTextChars = 80;

std::optional<base::Url> service_origin_url(const platform::AppHandle& app) {
  auto parsed = base::parse_url(app->state<shell::Origins>().service);
  if (!parsed || !parsed->host) return std::nullopt;
  return *parsed;
}

bool has_header_breaker(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool is_ip_literal(std::string_view host) {
  if (host.starts_with('[')) return true;
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// What the UI thread found, handed to the waiting worker.
struct CookieSearch {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::optional<std::string> result;

  void finish(std::optional<std::string> value) {
    std::lock_guard lock(mu);
    if (done) return;
    result = std::move(value);
    done = true;
    cv.notify_all();
  }
};

// Looks through the main window's web views from `index` on, one cookie read at a time. UI thread.
void search_views(const platform::AppHandle& app, std::shared_ptr<CookieSearch> search,
                  std::shared_ptr<const std::vector<std::string>> views, size_t index, std::string host) {
  auto& shell = app->shell();
  for (; index < views->size(); ++index) {
    const std::string& label = (*views)[index];
    auto url = shell.webview_url(label);
    if (!url) continue;
    auto parsed = base::parse_url(*url);
    if (!parsed || !parsed->host || *parsed->host != host) continue;
    std::weak_ptr<platform::App> weak = app;
    shell.webview_cookies(label, *url, [weak, search, views, index, host](Result<std::vector<platform::Cookie>> cookies) {
      if (cookies) {
        for (const auto& c : *cookies) {
          if (c.name != kSessionCookieName || !cookie_domain_matches(host, c.domain)) continue;
          if (has_header_breaker(c.value)) continue;
          search->finish(std::string(kSessionCookieName) + "=" + c.value);
          return;
        }
      }
      if (auto live = weak.lock()) {
        search_views(live, search, views, index + 1, host);
      } else {
        search->finish(std::nullopt);
      }
    });
    return;
  }
  search->finish(std::nullopt);
}

std::string cut_error_text(const base::Json* body) {
  if (!body || !body->is_object()) return {};
  auto it = body->find("error");
  if (it == body->end() || !it->is_string()) return {};
  return first_chars(it->get_ref<const std::string&>(), kErrorTextChars);
}

uint64_t count_at(const base::Json& reply, std::string_view pointer) {
  const base::Json* v = base::json_at(reply, pointer);
  if (!v) return 0;
  if (v->is_number_unsigned()) return v->get<uint64_t>();
  if (v->is_number_integer()) {
    const auto n = v->get<int64_t>();
    return n >= 0 ? static_cast<uint64_t>(n) : 0;
  }
  return 0;
}

Result<ServiceReply> parse_reply(const base::Json& reply, const char* member, std::string_view missing) {
  if (!reply.is_object()) return fail(std::string(missing));
  auto it = reply.find(member);
  if (it == reply.end() || !it->is_object()) return fail(std::string(missing));
  ServiceReply out;
  out.text = base::to_compact(*it);
  auto model = reply.find("model");
  out.model = first_chars(model != reply.end() && model->is_string() ? model->get_ref<const std::string&>()
                                                                      : std::string("server"),
                          kModelNameChars);
  out.in = count_at(reply, "/usage/in");
  out.hit = count_at(reply, "/usage/hit");
  out.out = count_at(reply, "/usage/out");
  return out;
}

// Characters a log reader's terminal or editor would act on rather than show.
bool needs_log_escape(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x200E ||
         c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

}  // namespace

std::string first_chars(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < text.size() && count < n; ++count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

bool cookie_domain_matches(std::string_view host, std::string_view cookie_domain) {
  std::string domain = ascii_lower(cookie_domain.starts_with('.') ? cookie_domain.substr(1) : cookie_domain);
  std::string h = ascii_lower(host);
  if (domain.empty()) return false;
  if (h == domain) return true;
  return !is_ip_literal(h) && h.size() > domain.size() && h.ends_with(domain) &&
         h[h.size() - domain.size() - 1] == '.';
}

std::optional<std::string> service_session_cookie(const platform::AppHandle& app) {
  auto service = service_origin_url(app);
  if (!service) return std::nullopt;
  auto search = std::make_shared<CookieSearch>();
  std::weak_ptr<platform::App> weak = app;
  const std::string host = *service->host;
  const bool posted = app->shell().post([weak, search, host] {
    auto live = weak.lock();
    if (!live || !live->shell().has_window("main")) {
      search->finish(std::nullopt);
      return;
    }
    auto views = std::make_shared<const std::vector<std::string>>(live->shell().window_webviews("main"));
    search_views(live, search, views, 0, host);
  });
  if (!posted) return std::nullopt;
  // A UI thread that does not answer in time counts as no session: the request fails, it does not
  // hang. The wait also ends when the client stops, whose UI thread then joins this worker.
  std::unique_lock lock(search->mu);
  const auto deadline = std::chrono::steady_clock::now() + kCookieReadWait;
  while (!search->done) {
    if (app->workers().stopping() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    search->cv.wait_for(lock, std::chrono::milliseconds(50));
  }
  return search->result;
}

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
  if (config.channel == "direct") return fail(std::string(kDirectChannelText));
  if (config.channel != "proxy") return fail(std::string(kUnknownChannelText) + config.channel);
  auto cookie = service_session_cookie(app);
  if (!cookie) return fail(std::string(kNotLoggedInText));
  auto service = service_origin_url(app);
  if (!service) return fail(std::string(kNoConnectionText));

  base::HttpRequest request;
  request.method = "POST";
  request.url = service->origin() + std::string(path);
  request.headers = {{"Cookie", *cookie}, {"Accept", "application/json"}, {"Content-Type", "application/json"}};
  request.body = base::to_compact(body);
  request.timeout = timeout;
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

Result<ServiceReply> parse_plan_reply(const base::Json& reply) { return parse_reply(reply, "plan", kNoPlanInReplyText); }
Result<ServiceReply> parse_step_reply(const base::Json& reply) {
  return parse_reply(reply, "action", kNoActionInReplyText);
}

bool is_peak_time(base::WallTime t) {
  const base::UtcDateTime utc = base::utc_from_wall(t);
  const bool weekday = utc.weekday >= 1 && utc.weekday <= 5;
  const unsigned h = utc.hour;
  return weekday && ((h >= 1 && h <= 3) || (h >= 6 && h <= 9));
}

TsPeak now_and_peak_flag(const platform::AppHandle& app) {
  const base::WallTime now = app->clock().wall_now();
  return {static_cast<uint64_t>(std::max<int64_t>(now.secs, 0)), is_peak_time(now)};
}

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
  return static_cast<uint64_t>(secs.count()) * 1000 + static_cast<uint64_t>(nanos) / 1'000'000;
}

std::string to_log_json(const base::Json& value) {
  const std::string text = base::to_compact(value);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t cp = next_code_point(text, i);
    if (needs_log_escape(cp)) {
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
