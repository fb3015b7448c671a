/*
 * Sends one HTTP request through libcurl and blocks until it ends in a response or a typed
 * failure. http_send checks the URL, method and headers first, then sets up a fresh easy handle
 * and runs it. While curl runs, the callbacks fill one Transfer on the caller's stack and note
 * there why they stopped a transfer. Afterwards those notes are read before curl's own code, and
 * the status decides between a redirect failure, a status failure and a plain response.
 */
#include "base/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "base/url.h"

namespace zorvel::base {
namespace {

// curl's global set-up runs once, even when several threads send their first request together. The
// result is kept, so a failed set-up fails every later request too.
bool curl_ready() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Takes blanks off both ends, and at the back also the line end that curl leaves on each header
// line: " text/html\r\n" becomes "text/html".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// A header that would split the request (CR, LF, NUL) or has no valid name.
bool bad_header(const std::pair<std::string, std::string>& h) {
  if (h.first.empty()) return true;
  for (char c : h.first) {
    // Refusing the colon keeps a name from ending early and turning its rest into part of the
    // value.
    if (c <= ' ' || c == ':' || c == 0x7f) return true;
  }
  for (char c : h.second) {
    if (c == '\r' || c == '\n' || c == '\0') return true;
  }
  return false;
}

// What the callbacks share with http_send through curl's user pointer. The two flags are needed
// because curl's result code says only that a callback stopped the transfer, not why.
struct Transfer {
  HttpResponse response;
  std::size_t max_body = 0;
  bool too_large = false;
  const std::function<bool()>* cancelled = nullptr;
  bool was_cancelled = false;
};

// curl calls this during the transfer, also while no data moves, so a stalled request can still be
// cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancelled && *t->cancelled && (*t->cancelled)()) {
    t->was_cancelled = true;
    return 1;  // aborts the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  return 0;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Checked before appending, so the stored body never exceeds max_body; a body of exactly
  // max_body bytes passes. The bytes counted are the decoded ones, which bounds a small compressed
  // reply that unpacks to a huge one.
  if (t->response.body.size() + n > t->max_body) {
    t->too_large = true;
    return 0;  // aborts the transfer with CURLE_WRITE_ERROR
  }
  t->response.body.append(data, n);
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();  // a new response (after 100 Continue, for instance)
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
  }
  // Any count other than n would make curl abort, so lines without a colon, such as the blank last
  // one, are accepted and dropped.
  return n;
}

TransportKind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return TransportKind::Dns;
    case CURLE_COULDNT_CONNECT: return TransportKind::Connect;
    case CURLE_OPERATION_TIMEDOUT: return TransportKind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT: return TransportKind::Tls;
    default: return TransportKind::Other;
  }
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

TransportFailure failure(TransportKind kind, std::string text) {
  return TransportFailure{kind, std::move(text), std::nullopt};
}

}  // namespace

// Names match whatever their ASCII case; when a header is repeated, the first one is returned.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (equals_ignoring_case(n, name)) return v;
  }
  return std::nullopt;
}

std::string_view transport_kind_name(TransportKind kind) {
  switch (kind) {
    case TransportKind::Connect: return "connect";
    case TransportKind::Dns: return "dns";
    case TransportKind::Tls: return "tls";
    case TransportKind::Timeout: return "timeout";
    case TransportKind::TooLarge: return "too-large";
    case TransportKind::Redirect: return "redirect";
    case TransportKind::Cancelled: return "cancelled";
    case TransportKind::Other: return "other";
  }
  return "other";
}

HttpOutcome http_send(const HttpRequest& request) {
  auto url = parse_url(request.url);
  if (!url) return failure(TransportKind::Other, "bad URL: " + url.error());
  if (!url->is_web()) return failure(TransportKind::Other, "only http and https URLs are fetched");
  if (request.method.empty()) return failure(TransportKind::Other, "empty method");
  for (char c : request.method) {
    if (c <= ' ' || c == 0x7f) return failure(TransportKind::Other, "bad method");
  }
  if (!curl_ready()) return failure(TransportKind::Other, "curl initialisation failed");
  // Asked once before any connection is made; later checks come from on_progress.
  if (request.cancelled && request.cancelled()) return failure(TransportKind::Cancelled, "request cancelled");

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return failure(TransportKind::Other, "curl handle allocation failed");
  CURL* c = easy.get();

  // Appending to a non-empty list keeps its head, so `list` owns every node.
  std::unique_ptr<curl_slist, SlistDeleter> list(curl_slist_append(nullptr, "Expect:"));  // no 100-continue
  if (!list) return failure(TransportKind::Other, "out of memory");
  for (const auto& h : request.headers) {
    if (bad_header(h)) return failure(TransportKind::Other, "bad request header");
    // "Name;" is curl's way of sending a header with an empty value.
    std::string line = h.second.empty() ? h.first + ";" : h.first + ": " + h.second;
    if (curl_slist_append(list.get(), line.c_str()) == nullptr) return failure(TransportKind::Other, "out of memory");
  }

  // Reference URL for curl: the serialised form, without the fragment (never sent).
  std::string target = url->href;
  // "/a?b=1#top" is requested as "/a?b=1".
  if (size_t hash = target.find('#'); hash != std::string::npos) target.resize(hash);

  Transfer transfer;
  transfer.max_body = request.max_body;
  char errbuf[CURL_ERROR_SIZE] = {0};
  // curl takes a timeout of 0 as no limit at all, so zero or less becomes 1 ms.
  const long timeout_ms = std::max<long>(1, static_cast<long>(request.timeout.count()));

  curl_easy_setopt(c, CURLOPT_URL, target.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A 3xx reply ends the transfer and is handled by the status check below.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file->c_str());
  // Together with the empty proxy, this makes curl ignore proxy variables in the environment and
  // connect directly.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode, gzip included
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // required for use from several threads
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  // Lets curl give up early when the announced length is already too large; on_body still catches
  // bodies with no announced length.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
  if (request.cancelled) {
    transfer.cancelled = &request.cancelled;
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Progress reports are off by default, and on_progress would not be called without this.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }

  if (request.method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else if (request.method == "GET" && request.body.empty()) {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    // curl keeps this pointer and makes no copy, so the request must stay unchanged until the
    // transfer ends. The explicit size lets the body hold NUL bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // Other methods, and GET with a body, are sent as a POST with the method word replaced.
    if (request.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    // The flags go first: kind_of would turn both callback aborts into Other.
    if (transfer.was_cancelled) return failure(TransportKind::Cancelled, "request cancelled");
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
      return failure(TransportKind::TooLarge,
                     "response body larger than " + std::to_string(request.max_body) + " bytes");
    }
    std::string text = curl_easy_strerror(code);
    if (errbuf[0] != '\0') text += std::string(": ") + errbuf;
    return failure(kind_of(code), std::move(text));
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  const long status = transfer.response.status;
  // Covers every 3xx status, so a 304 is reported as a redirect as well.
  if (status >= 300 && status < 400) {
    // The Location is not shown: it may carry a token in its query.
    TransportFailure redirect =
        failure(TransportKind::Redirect, "HTTP " + std::to_string(status) + " redirect not followed");
    // The response travels with the failure, so a caller can still read its headers.
    redirect.redirect = std::move(transfer.response);
    return redirect;
  }
  if (status >= 400) return StatusFailure{std::move(transfer.response)};
  return std::move(transfer.response);
}

}  // namespace zorvel::base
