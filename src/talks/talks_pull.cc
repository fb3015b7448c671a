/*
 * Fetches the career site's talks page by page, keeps the records dated inside a window and hands
 * them to the main web view when their fingerprint differs from the stored one. talks_pull runs
 * the steps in order: cookie, window, paging loop, then the outcome. The first answer that is not
 * a record list ends the loop and discards what was gathered. The stored fingerprint is only read
 * here, so a changed list is pushed again on each pull until that value is updated. Scripts are
 * evaluated on the UI thread, after a check of what the view shows.
 */
#include "talks/talks_pull.h"

#include <algorithm>
#include <memory>

#include "base/log.h"
#include "base/sha256.h"
#include "base/time.h"
#include "base/url.h"
#include "base/utf8.h"
#include "shell/dispatch.h"
#include "shell/labels.h"
#include "shell/origins.h"
#include "shell/session_cookie.h"
#include "talks/talks_state.h"

namespace zorvel::talks {

using base::Json;

namespace {

// The six members of a talk record that the fingerprint reads, in its order; "xjhrq" is the date.
constexpr std::string_view kFingerprintMembers[] = {"xjhbh", "dwmc", "xjhrq", "xjhcdmc", "zbdz", "xjhmc"};
constexpr std::string_view kDateMember = "xjhrq";

// Codes of the site's replies that mean "log in first".
constexpr int64_t kLoginCodes[] = {401, 403, 4001, 4002};

// Changes only the bytes A to Z, so the bytes of multi-byte UTF-8 characters pass through
// untouched and the result does not depend on the locale.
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
  // A larger unsigned value would not fit the int64_t read below, so it is ruled out before the
  // conversion. A code sent as text, such as "401", has already failed the integer test.
  if (code.is_number_unsigned() && code.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
  const int64_t n = code.get<int64_t>();
  return std::find(std::begin(kLoginCodes), std::end(kLoginCodes), n) != std::end(kLoginCodes);
}

// "total" as a non-negative integer, when it is one.
std::optional<uint64_t> total_of(const Json& result) {
  auto it = result.find("total");
  if (it == result.end() || !it->is_number_integer()) return std::nullopt;
  // Unsigned numbers are read as they are, since one above INT64_MAX would not survive the signed
  // read below.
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
  // Static, so that the reference returned stays valid after the call.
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

// The checks go from the outside in: transport, HTTP status, encoding, JSON, login code, success
// flag and last the list itself. The order decides the result: a reply with code 401 is a login
// demand even when its success member is true or its result is missing.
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
  // std::get throws on any other alternative, so both failure kinds must have returned before this
  // point.
  const auto& response = std::get<base::HttpResponse>(outcome);
  if (!base::is_valid_utf8(response.body)) return failure("response body is not UTF-8 text");
  auto doc = base::parse_json(response.body);
  // A login page sent in place of JSON is recognised by its text; any other unparsable body is a
  // failure.
  if (!doc) return names_login(response.body) ? login() : failure("非 JSON 响应");
  // Stands in for a document that is not an object, so the lookups below find nothing and a reply
  // such as [] ends as the missing "result" failure.
  Json empty = Json::object();
  Json& reply = doc->is_object() ? *doc : empty;

  auto code = reply.find("code");
  if (code != reply.end() && is_login_code(*code)) return login();

  auto success = reply.find("success");
  // Only an explicit false counts as an error. When the member is absent or not a boolean, the
  // list checks below decide.
  if (success != reply.end() && success->is_boolean() && !success->get<bool>()) {
    const std::string message = text_member(reply, "message");
    if (message_names_login(message)) return login();
    // An integer code 500 is written as "Some(500)"; a missing code or one that is not an integer
    // gives "None".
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
  // Both ends belong to the window: a pull on 2024-03-10 covers 2024-03-10 up to and including
  // 2024-04-10.
  return {base::format_date(today), base::format_date(base::add_days(today, kTalksWindowDays))};
}

bool filter_talks_page(const Json& records, const DateWindow& window, std::vector<Json>& kept) {
  for (const Json& record : records) {
    // Dates in this form sort as plain text. The cut to ten characters matters on the last day:
    // "2024-04-10 09:00" compares greater than "2024-04-10" and would otherwise stop the pull
    // instead of being kept.
    const std::string date = base::first_chars(text_member(record, kDateMember), 10);
    // A record with a missing or short date is skipped and does not stop the page.
    if (date.size() < 10 || date < window.first) continue;
    // Stopping here relies on the site listing talks by ascending date, because whatever follows
    // is dropped unread.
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
      // A missing member still gets its separator, so the values keep their places: a record with
      // only dwmc "X" gives "|X||||".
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
    // The separator keeps line borders in the digest; without it the lines "a", "bc" and "ab", "c"
    // would hash alike.
    if (i > 0) digest.update("\n");
    digest.update(lines[i]);
  }
  return digest.finish_hex();
}

PullOutcome pull_talks_pages(const SendFn& send, const std::string& career_origin,
                             const std::optional<std::string>& cookie, const DateWindow& window,
                             const std::function<bool()>& stopping) {
  PullOutcome out;
  // There are four ways out besides a stop request or a bad answer: a record past the window, no
  // total or a total already covered, a short page, and the page limit.
  for (int page = 1;; ++page) {
    if (stopping && stopping()) {
      // The new outcome replaces records and message but carries over the number of requests
      // already sent.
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
    // The classifier has already established that this member is an array, so the lookup cannot
    // insert a null.
    const Json& records = answer.result["records"];
    if (filter_talks_page(records, window, out.records)) return out;
    const auto total = total_of(answer.result);
    // With a total of 250, page 2 covers 200 and the loop goes on, while page 3 covers 300 and
    // ends it. Without a usable total the pull ends after the current page.
    if (!total || static_cast<uint64_t>(page) * kTalksPageSize >= *total) return out;
    // The size tested is that of the page as received, not of the records kept, so a full page of
    // past talks does not end the pull. A short page does, even when the total promises more. Page
    // 200 is the last one asked for.
    if (records.size() < static_cast<size_t>(kTalksPageSize) || page + 1 > kTalksMaxPages) return out;
  }
}

Json talks_push_payload(const std::string& fingerprint, std::vector<Json> records) {
  Json payload = Json::object();
  payload["fingerprint"] = fingerprint;
  payload["keep_days"] = 30;
  payload["raw_records"] = Json::array();
  // The records are moved rather than copied, which is why the function takes the vector by value.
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

std::optional<std::string> talks_cookie_from_webview(const platform::AppHandle& app) {
  auto career = parse_origin(app->state<shell::Origins>().career);
  if (!career) return std::nullopt;
  shell::SessionCookieQuery query;
  query.host = *career->host;
  query.port_too = true;
  query.port = career->port;
  query.cookie_url = career->origin() + std::string(kTalksApiPath);  // what the pull sends them with
  query.all_pairs = true;
  query.wait = talks_seams(app).cookie_wait;
  return shell::read_session_cookie(app, query);
}

// ---- the pull ---------------------------------------------------------------------------------

namespace {

// The checks belong here and not where the script is queued, because the window may close or show
// another document before a posted task runs.
void deliver_on_service(const platform::AppHandle& app, const std::string& script) {
  platform::Shell& shell = app->shell();
  if (!shell.has_window(shell::kMainLabel) || !shell.has_webview(shell::kMainLabel)) return;
  if (!shell::shows_service_origin(app, shell::kMainLabel)) return;
  (void)shell.evaluate_script(shell::kMainLabel, script);
}

}  // namespace

void eval_in_main_on_service(const platform::AppHandle& app, std::string script) {
  platform::Shell& shell = app->shell();
  if (shell.on_ui_thread()) {
    deliver_on_service(app, script);
    return;
  }
  // A queued task must not keep the app alive; if the app is gone when the task runs, the script
  // is dropped.
  std::weak_ptr<platform::App> weak = app;
  (void)shell.post([weak, script = std::move(script)] {
    if (auto live = weak.lock()) deliver_on_service(live, script);
  });
}

void talks_pull(const platform::AppHandle& app) {
  std::optional<std::string> cookie = stored_cookie(app);
  // This read waits for the UI thread, so it happens only when no cookie is stored. The pull goes
  // ahead without a cookie if none is found here either.
  if (!cookie) cookie = talks_cookie_from_webview(app);  // for this pull only; not stored
  const std::string career = app->state<shell::Origins>().career;
  const DateWindow window = talks_window(app->clock().wall_now());
  // Capturing app by reference is enough, since the paging loop runs to its end inside this call.
  PullOutcome outcome =
      pull_talks_pages(talks_seams(app).send, career, cookie, window, [&app] { return app->workers().stopping(); });

  switch (outcome.kind) {
    case PullOutcome::Kind::Login:
      base::print_error_line("[desktop] talks pull: auth required, showing banner");
      eval_in_main_on_service(app, talks_need_login_script(career));
      return;
    case PullOutcome::Kind::Failure:
      // The message may hold text sent by the site, so it is escaped before it reaches the log.
      base::print_error_line("[desktop] talks pull failed: " + base::escape_for_log(outcome.message));
      return;
    case PullOutcome::Kind::Records: break;
  }
  // Counted now, because the records are moved into the payload before the last log line needs the
  // number.
  const size_t n = outcome.records.size();
  // An empty list is not pushed, so the page keeps what it has; the stored fingerprint stays as it
  // is too.
  if (n == 0) {
    base::print_error_line("[desktop] talks: empty result, skip push");
    return;
  }
  const std::string fingerprint = talks_fingerprint(outcome.records);
  const std::string accepted = stored_fingerprint(app);
  // An empty stored fingerprint means there is nothing to compare with, so the list is pushed.
  if (!accepted.empty() && accepted == fingerprint) {
    base::print_error_line("[desktop] talks: no change (n=" + std::to_string(n) + ")");
    return;
  }
  // Handed over ahead of the push, so the login callback is queued before the new records.
  eval_in_main_on_service(app, std::string(kTalksLoginDoneScript));
  eval_in_main_on_service(app, talks_push_script(talks_push_payload(fingerprint, std::move(outcome.records))));
  base::print_error_line("[desktop] talks: pushed n=" + std::to_string(n) +
                         " fp=" + fingerprint.substr(0, kFingerprintLogChars));
}

}  // namespace zorvel::talks
