#include "talks/talks_pull.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>

#include "base/log.h"
#include "base/sha256.h"
#include "base/time.h"
#include "base/url.h"
#include "base/utf8.h"
#include "shell/dispatch.h"
#include "shell/origins.h"
#include "talks/talks_state.h"

namespace zorvel::talks {

using base::Json;

namespace {

constexpr std::string_view kMainLabel = "main";

// The six members of a talk record that the fingerprint reads, in its order; "xjhrq" is the date.
constexpr std::string_view kFingerprintMembers[] = {"xjhbh", "dwmc", "xjhrq", "xjhcdmc", "zbdz", "xjhmc"};
constexpr std::string_view kDateMember = "xjhrq";

// Codes of the site's replies that mean "log in first".
constexpr int64_t kLoginCodes[] = {401, 403, 4001, 4002};

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A page or address that asks the user to log in.
bool names_login(std::string_view text) { return contains(text, "登录") || contains(ascii_lower(text), "login"); }

// An error message of the site that blames the login.
bool message_names_login(std::string_view message) {
  return contains(message, "登录") || contains(message, "鉴权") || contains(ascii_lower(message), "token");
}

// The member's text when `value` is an object whose member `key` is a JSON text; "" otherwise.
std::string text_member(const Json& value, std::string_view key) {
  if (!value.is_object()) return "";
  auto it = value.find(key);
  return it != value.end() && it->is_string() ? it->get<std::string>() : "";
}

TalksAnswer login() { return {TalksAnswer::Kind::Login, "", nullptr}; }
TalksAnswer failure(std::string message) { return {TalksAnswer::Kind::Failure, std::move(message), nullptr}; }

bool is_login_code(const Json& code) {
  if (!code.is_number_integer()) return false;
  if (code.is_number_unsigned() && code.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
  const int64_t n = code.get<int64_t>();
  return std::find(std::begin(kLoginCodes), std::end(kLoginCodes), n) != std::end(kLoginCodes);
}

// "total" as a non-negative integer, when it is one.
std::optional<uint64_t> total_of(const Json& result) {
  auto it = result.find("total");
  if (it == result.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<uint64_t>();
  const int64_t n = it->get<int64_t>();
  if (n < 0) return std::nullopt;
  return static_cast<uint64_t>(n);
}

std::optional<base::Url> parse_origin(const std::string& text) {
  auto url = base::parse_url(text);
  if (!url || !url->host) return std::nullopt;
  return *url;
}

}  // namespace

const TalksSeams& talks_seams(const platform::AppHandle& app) {
  static const TalksSeams defaults;
  return app->has_state<TalksSeams>() ? app->state<TalksSeams>() : defaults;
}

// ---- the pure parts ---------------------------------------------------------------------------

base::HttpRequest talks_request(const std::string& career_origin, int page, const std::optional<std::string>& cookie) {
  base::HttpRequest request;
  request.method = "POST";
  request.url = career_origin + std::string(kTalksApiPath);
  request.timeout = kTalksRequestTimeout;
  request.headers = {
      {"Content-Type", "application/json;charset=UTF-8"},
      {"Accept", "application/json"},
      {"User-Agent", std::string(kTalksUserAgent)},
  };
  if (cookie && !cookie->empty()) request.headers.emplace_back("Cookie", *cookie);
  Json body = Json::object();  // members in ascending key order
  body["byzd4"] = "";
  body["current"] = page;
  body["dwhydm"] = "";
  body["dwxzdm"] = "";
  body["size"] = kTalksPageSize;
  body["xjhmc"] = "";
  body["xxdm"] = "10335";
  request.body = base::to_compact(body);
  return request;
}

TalksAnswer classify_talks_answer(const base::HttpOutcome& outcome) {
  if (const auto* transport = std::get_if<base::TransportFailure>(&outcome)) {
    // A redirect is never followed (the cookie would go along). One that leads to a login page is
    // the site asking for a login; any other is a failure of its own.
    if (transport->redirect && names_login(transport->redirect->header("location").value_or(""))) return login();
    return failure(transport->text);
  }
  if (const auto* status = std::get_if<base::StatusFailure>(&outcome)) {
    const long code = status->response.status;
    if (code == 401 || code == 403) return login();
    return failure("HTTP " + std::to_string(code));
  }
  const auto& response = std::get<base::HttpResponse>(outcome);
  if (!base::is_valid_utf8(response.body)) return failure("response body is not UTF-8 text");
  auto doc = base::parse_json(response.body);
  if (!doc) return names_login(response.body) ? login() : failure("非 JSON 响应");
  Json empty = Json::object();
  Json& reply = doc->is_object() ? *doc : empty;

  auto code = reply.find("code");
  if (code != reply.end() && is_login_code(*code)) return login();

  auto success = reply.find("success");
  if (success != reply.end() && success->is_boolean() && !success->get<bool>()) {
    const std::string message = text_member(reply, "message");
    if (message_names_login(message)) return login();
    const std::string code_text =
        code != reply.end() && code->is_number_integer() ? "Some(" + code->dump() + ")" : "None";
    return failure("接口错误 code=" + code_text + " message=" + message);
  }

  // A reply without a list is not an empty list: taking it for one would hand over a partial list
  // (the pages before it) as if it were the whole.
  auto result = reply.find("result");
  if (result == reply.end() || !result->is_object()) return failure("响应缺少 result");
  auto records = result->find("records");
  if (records == result->end() || !records->is_array()) return failure("响应缺少 result.records");
  return {TalksAnswer::Kind::Records, "", std::move(*result)};
}

DateWindow talks_window(base::WallTime now) {
  const base::CivilDate today = base::utc_from_wall(now).date;
  return {base::format_date(today), base::format_date(base::add_days(today, kTalksWindowDays))};
}

bool filter_talks_page(const Json& records, const DateWindow& window, std::vector<Json>& kept) {
  for (const Json& record : records) {
    const std::string date = base::first_chars(text_member(record, kDateMember), 10);
    if (date.size() < 10 || date < window.first) continue;
    if (date > window.last) return true;
    kept.push_back(record);
  }
  return false;
}

std::vector<std::string> talks_fingerprint_lines(const std::vector<Json>& records) {
  std::vector<std::string> lines;
  lines.reserve(records.size());
  for (const Json& record : records) {
    std::string line;
    for (size_t i = 0; i < std::size(kFingerprintMembers); ++i) {
      if (i > 0) line += '|';
      line += text_member(record, kFingerprintMembers[i]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string talks_fingerprint(const std::vector<Json>& records) {
  std::vector<std::string> lines = talks_fingerprint_lines(records);
  std::sort(lines.begin(), lines.end());
  base::Sha256 digest;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) digest.update("\n");
    digest.update(lines[i]);
  }
  return digest.finish_hex();
}

PullOutcome pull_talks_pages(const SendFn& send, const std::string& career_origin,
                             const std::optional<std::string>& cookie, const DateWindow& window,
                             const std::function<bool()>& stopping) {
  PullOutcome out;
  for (int page = 1;; ++page) {
    if (stopping && stopping()) {
      out = PullOutcome{PullOutcome::Kind::Failure, "stopped: the client is ending", {}, out.requests};
      return out;
    }
    base::HttpRequest request = talks_request(career_origin, page, cookie);
    request.cancelled = stopping;  // a request in flight ends too, rather than hold the exit for a minute
    TalksAnswer answer = classify_talks_answer(send(request));
    ++out.requests;
    if (answer.kind != TalksAnswer::Kind::Records) {
      // Whatever earlier pages gave is dropped: a partial list is never handed over.
      out.kind = answer.kind == TalksAnswer::Kind::Login ? PullOutcome::Kind::Login : PullOutcome::Kind::Failure;
      out.message = std::move(answer.message);
      out.records.clear();
      return out;
    }
    const Json& records = answer.result["records"];
    if (filter_talks_page(records, window, out.records)) return out;
    const auto total = total_of(answer.result);
    if (!total || static_cast<uint64_t>(page) * kTalksPageSize >= *total) return out;
    if (records.size() < static_cast<size_t>(kTalksPageSize) || page + 1 > kTalksMaxPages) return out;
  }
}

Json talks_push_payload(const std::string& fingerprint, std::vector<Json> records) {
  Json payload = Json::object();
  payload["fingerprint"] = fingerprint;
  payload["keep_days"] = 30;
  payload["raw_records"] = Json::array();
  for (Json& record : records) payload["raw_records"].push_back(std::move(record));
  payload["school"] = "zju";
  return payload;
}

std::string talks_push_script(const Json& payload) {
  return "window.__zorvelTalksPush && window.__zorvelTalksPush(" + base::to_script_json(payload) + ");";
}

std::string talks_need_login_script(const std::string& career_origin) {
  return "window.__zorvelTalksNeedLogin && window.__zorvelTalksNeedLogin('" + career_origin + "/');";
}

// ---- cookies ----------------------------------------------------------------------------------

bool domain_matches(std::string_view cookie_domain, std::string_view host) {
  if (cookie_domain.starts_with('.')) cookie_domain.remove_prefix(1);
  if (cookie_domain.empty() || host.empty()) return false;
  const std::string domain = ascii_lower(cookie_domain);
  const std::string h = ascii_lower(host);
  if (h == domain) return true;
  if (h.size() <= domain.size() || !h.ends_with(domain) || h[h.size() - domain.size() - 1] != '.') return false;
  // Only names have parent domains: an IPv4 or IPv6 address matches itself alone.
  const bool ip = h.front() == '[' || std::all_of(h.begin(), h.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  return !ip;
}

std::vector<std::string> session_cookie_pairs(const std::vector<platform::Cookie>& cookies, std::string_view host) {
  std::vector<std::string> pairs;
  for (const auto& cookie : cookies) {
    if (cookie.name == kSessionCookieName && domain_matches(cookie.domain, host)) {
      pairs.push_back(cookie.name + "=" + cookie.value);
    }
  }
  return pairs;
}

namespace {

// One walk over the web views of window "main", driven on the UI thread, answered to a waiting
// worker through `answer` (set once, by whichever step finishes the walk).
struct CookieWalk {
  platform::AppHandle app;
  base::Url career;
  std::string cookie_url;  // what the cookies are read for: the talks API on the career origin
  std::vector<std::string> labels;
  size_t next = 0;
  std::atomic<bool> answered{false};
  std::promise<std::optional<std::string>> answer;

  void finish(std::optional<std::string> cookie) {
    if (!answered.exchange(true)) answer.set_value(std::move(cookie));
  }
};

bool shows_career_site(platform::Shell& shell, const std::string& label, const base::Url& career) {
  auto current = shell.webview_url(label);
  if (!current) return false;
  auto url = base::parse_url(*current);
  return url && url->is_web() && url->host && *url->host == *career.host && url->port == career.port;
}

// UI thread: reads the cookies of the next web view on the career site, or ends the walk.
void walk_step(const std::shared_ptr<CookieWalk>& walk) {
  platform::Shell& shell = walk->app->shell();
  while (walk->next < walk->labels.size()) {
    const std::string label = walk->labels[walk->next++];
    if (!shows_career_site(shell, label, walk->career)) continue;
    shell.webview_cookies(label, walk->cookie_url, [walk](Result<std::vector<platform::Cookie>> cookies) {
      if (cookies) {
        auto pairs = session_cookie_pairs(*cookies, *walk->career.host);
        if (!pairs.empty()) {
          std::string text;
          for (size_t i = 0; i < pairs.size(); ++i) text += (i ? "; " : "") + pairs[i];
          walk->finish(std::move(text));
          return;
        }
      }
      walk_step(walk);  // a failed read or no session cookie: the next web view
    });
    return;
  }
  walk->finish(std::nullopt);
}

}  // namespace

std::optional<std::string> talks_cookie_from_webview(const platform::AppHandle& app) {
  platform::Shell& shell = app->shell();
  if (shell.on_ui_thread()) return std::nullopt;  // the answer comes from the UI thread: never wait on it
  auto career = parse_origin(app->state<shell::Origins>().career);
  if (!career) return std::nullopt;
  auto walk = std::make_shared<CookieWalk>();
  walk->app = app;
  walk->career = *career;
  walk->cookie_url = career->origin() + std::string(kTalksApiPath);
  auto answer = walk->answer.get_future();
  const bool posted = shell.post([walk] {
    platform::Shell& ui = walk->app->shell();
    if (!ui.has_window(std::string(kMainLabel))) {
      walk->finish(std::nullopt);
      return;
    }
    walk->labels = ui.window_webviews(std::string(kMainLabel));
    walk_step(walk);
  });
  if (!posted) return std::nullopt;
  // The UI thread joins the workers when the client ends, so the wait gives up as soon as they stop.
  // Real time, not the application's clock: this bounds how long the UI thread may take to answer.
  const auto deadline = std::chrono::steady_clock::now() + talks_seams(app).cookie_wait;
  while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (app->workers().stopping() || std::chrono::steady_clock::now() >= deadline) {
      walk->finish(std::nullopt);
      return std::nullopt;
    }
  }
  return answer.get();
}

// ---- the pull ---------------------------------------------------------------------------------

namespace {

void deliver_on_service(const platform::AppHandle& app, const std::string& script) {
  platform::Shell& shell = app->shell();
  const std::string main(kMainLabel);
  if (!shell.has_window(main) || !shell.has_webview(main)) return;
  if (!shell::shows_service_origin(app, main)) return;
  (void)shell.evaluate_script(main, script);
}

}  // namespace

void eval_in_main_on_service(const platform::AppHandle& app, std::string script) {
  platform::Shell& shell = app->shell();
  if (shell.on_ui_thread()) {
    deliver_on_service(app, script);
    return;
  }
  std::weak_ptr<platform::App> weak = app;
  (void)shell.post([weak, script = std::move(script)] {
    if (auto live = weak.lock()) deliver_on_service(live, script);
  });
}

void talks_pull(const platform::AppHandle& app) {
  std::optional<std::string> cookie = stored_cookie(app);
  if (!cookie) cookie = talks_cookie_from_webview(app);  // for this pull only; not stored
  const std::string career = app->state<shell::Origins>().career;
  const DateWindow window = talks_window(app->clock().wall_now());
  PullOutcome outcome = pull_talks_pages(talks_seams(app).send, career, cookie, window,
                                         [&app] { return app->workers().stopping(); });

  switch (outcome.kind) {
    case PullOutcome::Kind::Login:
      base::print_error_line("[desktop] talks pull: auth required, showing banner");
      eval_in_main_on_service(app, talks_need_login_script(career));
      return;
    case PullOutcome::Kind::Failure:
      base::print_error_line("[desktop] talks pull failed: " + base::escape_for_log(outcome.message));
      return;
    case PullOutcome::Kind::Records:
      break;
  }
  const size_t n = outcome.records.size();
  if (n == 0) {
    base::print_error_line("[desktop] talks: empty result, skip push");
    return;
  }
  const std::string fingerprint = talks_fingerprint(outcome.records);
  const std::string accepted = stored_fingerprint(app);
  if (!accepted.empty() && accepted == fingerprint) {
    base::print_error_line("[desktop] talks: no change (n=" + std::to_string(n) + ")");
    return;
  }
  eval_in_main_on_service(app, std::string(kTalksLoginDoneScript));
  eval_in_main_on_service(app, talks_push_script(talks_push_payload(fingerprint, std::move(outcome.records))));
  base::print_error_line("[desktop] talks: pushed n=" + std::to_string(n) +
                         " fp=" + fingerprint.substr(0, kFingerprintLogChars));
}

}  // namespace zorvel::talks
