#pragma once
// The client's HTTP client over libcurl. Every request is verified TLS (peer and host), accepts and
// decodes gzip, has one timeout for the whole request, reads at most kHttpMaxBody bytes of body, and
// never follows a redirect (a 3xx is a failure of its own kind, so a cookie sent to one host never
// reaches another). Proxy settings of the environment are ignored; only http and https are spoken.
//
// http_send blocks the calling thread until the request ends: call it from worker threads, never
// from the UI thread. It may be called from several threads at once (one curl handle per request).
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zorvel::base {

// Headers in the order they were sent or received; names as written.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Largest body read (after gzip decoding): 10 MB.
inline constexpr std::size_t kHttpMaxBody = 10 * 1024 * 1024;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  std::chrono::milliseconds timeout{30'000};  // the whole request, from connecting to the last byte
  std::optional<std::string> ca_file;         // tests only: trust the certificates of this PEM file
  std::size_t max_body = kHttpMaxBody;
  // Asked about once a second while the request runs (and before it starts); true ends it early as
  // a Cancelled failure. For workers that must end when the client stops. Called on the sending thread.
  std::function<bool()> cancelled;
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;
  std::string body;
  // The first header of that name (names compared ignoring ASCII case).
  std::optional<std::string> header(std::string_view name) const;
};

// A response with status 400 or above; the response and its body are kept.
struct StatusFailure {
  HttpResponse response;
};

enum class TransportKind { Connect, Dns, Tls, Timeout, TooLarge, Redirect, Cancelled, Other };

struct TransportFailure {
  TransportKind kind = TransportKind::Other;
  std::string text;
  // Redirect only: the 3xx response as received (status, headers, body), not followed. Its Location
  // may carry a token in its query, so `text` never shows it.
  std::optional<HttpResponse> redirect;
};

// Exactly one of: a response with status below 400 (and not 3xx), a status failure, a transport
// failure.
using HttpOutcome = std::variant<HttpResponse, StatusFailure, TransportFailure>;

HttpOutcome http_send(const HttpRequest& request);

// "connect", "dns", "tls", "timeout", "too-large", "redirect", "cancelled", "other".
std::string_view transport_kind_name(TransportKind kind);

}  // namespace zorvel::base
