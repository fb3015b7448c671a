#pragma once
// One pull of the campus talks from the career-centre site: the paged POST to its talks-list API
// with the user's session cookie there, the classification of each answer (records, a login demand
// or a failure), the date window of the next 31 days, the fingerprint of the kept records, and the
// hand-over to the strip page in "main" when the fingerprint differs from the accepted one.
//
// The pure parts (request, classification, page filter, fingerprint, the paging loop over a send
// function) are exposed so that tests drive them without a network; talks_pull() wires them to the
// application: its HTTP seam, clock, origins, TalksFetch and web views.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/http.h"
#include "base/json.h"
#include "platform/app.h"
#include "platform/shell.h"

namespace zorvel::talks {

inline constexpr std::string_view kTalksApiPath = "/v5-api/jyxt/wzsy/getZhXjhQtListAjax.zf";
inline constexpr std::string_view kTalksUserAgent = "zorvel-desktop-talks/1.0 (user-contributed)";
inline constexpr int kTalksPageSize = 100;
inline constexpr int kTalksMaxPages = 200;
inline constexpr int kTalksWindowDays = 31;
inline constexpr std::chrono::seconds kTalksRequestTimeout{60};
inline constexpr size_t kFingerprintLogChars = 12;

using SendFn = std::function<base::HttpOutcome(const base::HttpRequest&)>;

// What talks_pull reaches the outside through. Registered as an app state by tests (a stand-in's
// certificate, a recording send); without one, the real HTTP client and these defaults are used.
struct TalksSeams {
  SendFn send = base::http_send;
  // How long a worker waits for the UI thread to answer one cookie read of the web views.
  std::chrono::milliseconds cookie_wait{10'000};
};
const TalksSeams& talks_seams(const platform::AppHandle& app);

// ---- the pure parts ---------------------------------------------------------------------------

// The POST of page `page` (counting from 1) to `career_origin`'s talks API, headers in their fixed
// order; "Cookie" only when `cookie` is present and not empty.
base::HttpRequest talks_request(const std::string& career_origin, int page, const std::optional<std::string>& cookie);

// The answer to one page request, classified.
struct TalksAnswer {
  enum class Kind { Records, Login, Failure };
  Kind kind = Kind::Failure;
  std::string message;  // Failure: the text for the log line (remote parts not yet escaped)
  base::Json result;    // Records: the reply's "result" object (holds "records", maybe "total")
};
TalksAnswer classify_talks_answer(const base::HttpOutcome& outcome);

// The date window: today (UTC) and today + 31 days, as "YYYY-MM-DD".
struct DateWindow {
  std::string first, last;
};
DateWindow talks_window(base::WallTime now);

// Appends the records of one page that fall in the window to `kept`, in order; returns true when
// a record dated after the window stopped the page (the rest of it and later pages are dropped).
bool filter_talks_page(const base::Json& records, const DateWindow& window, std::vector<base::Json>& kept);

// One line per record: "xjhbh|dwmc|xjhrq|xjhcdmc|zbdz|xjhmc", each the member's text or "".
std::vector<std::string> talks_fingerprint_lines(const std::vector<base::Json>& records);
// SHA-256 (64 lower-case hex digits) of the sorted lines joined with "\n"; order-independent.
std::string talks_fingerprint(const std::vector<base::Json>& records);

// The outcome of one whole pull.
struct PullOutcome {
  enum class Kind { Records, Login, Failure };
  Kind kind = Kind::Records;
  std::string message;              // Failure
  std::vector<base::Json> records;  // Records: kept records in the site's order
  int requests = 0;                 // page requests sent
};
// Asks page after page through `send` until the paging rule ends the pull (at most 200 pages). When
// `stopping` says so before a page, the pull ends as a failure (the client is ending); each request
// carries it as its cancel check too.
PullOutcome pull_talks_pages(const SendFn& send, const std::string& career_origin,
                             const std::optional<std::string>& cookie, const DateWindow& window,
                             const std::function<bool()>& stopping = {});

// The push payload: {"fingerprint","keep_days":30,"raw_records","school":"zju"}, and the whole
// callback script with U+2028 / U+2029 written as escapes.
base::Json talks_push_payload(const std::string& fingerprint, std::vector<base::Json> records);
std::string talks_push_script(const base::Json& payload);
// "window.__zorvelTalksNeedLogin && window.__zorvelTalksNeedLogin('<career origin>/');"
std::string talks_need_login_script(const std::string& career_origin);
inline constexpr std::string_view kTalksLoginDoneScript =
    "window.__zorvelTalksLoginDone && window.__zorvelTalksLoginDone();";

// ---- cookies ----------------------------------------------------------------------------------

// The Cookie header text for the career site (shell/session_cookie.h): every career "js_session"
// cookie of the first web view of window "main" that shows the career host and port and has one,
// read for the talks API's address and joined with "; "; none when there is no such view. Worker
// threads only: waits for the UI thread (bounded by TalksSeams::cookie_wait, and given up at once
// when the workers stop); on the UI thread it answers none at once rather than block it.
std::optional<std::string> talks_cookie_from_webview(const platform::AppHandle& app);

// ---- the pull ---------------------------------------------------------------------------------

// Evaluates `script` in "main" when, at delivery on the UI thread, "main" shows a document on the
// service origin; otherwise drops it. Any thread.
void eval_in_main_on_service(const platform::AppHandle& app, std::string script);

// One pull: cookie (stored, else read now for this pull only), window, pages, then the log line and
// the callbacks of its outcome. Worker threads only (it blocks on the network).
void talks_pull(const platform::AppHandle& app);

}  // namespace zorvel::talks
