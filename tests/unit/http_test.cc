#include "base/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/json.h"
#include "support/local_http.h"
#include "support/standin.h"

namespace zorvel::base {
namespace {

using zorvel::testing::HttpStandin;
using zorvel::testing::StandinServer;

HttpOutcome get(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  HttpRequest r;
  r.url = url;
  r.timeout = timeout;
  return http_send(r);
}

// The response of an outcome that must be one; fails the test otherwise.
HttpResponse expect_response(const HttpOutcome& outcome) {
  // ADD_FAILURE records the failure without leaving the function, so control still reaches the
  // return below.
  if (const auto* t = std::get_if<TransportFailure>(&outcome)) {
    ADD_FAILURE() << "transport failure " << transport_kind_name(t->kind) << ": " << t->text;
  } else if (std::holds_alternative<StatusFailure>(outcome)) {
    ADD_FAILURE() << "status failure " << std::get<StatusFailure>(outcome).response.status;
  }
  const auto* r = std::get_if<HttpResponse>(&outcome);
  // After a failure the caller gets an empty response, so its own checks can go on without a null
  // pointer.
  return r != nullptr ? *r : HttpResponse{};
}

// Gives nothing for a response and for a status failure alike, so comparing the result with a kind
// also fails when the request unexpectedly got through.
std::optional<TransportKind> transport_kind(const HttpOutcome& outcome) {
  if (const auto* t = std::get_if<TransportFailure>(&outcome)) return t->kind;
  return std::nullopt;
}

// The server is started once and outlives each single test, so whatever it remembers carries over.
// Tests that count hits therefore use a path no other test here requests.
class Http : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new HttpStandin(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a server that
  // is down.
  void SetUp() override { ASSERT_TRUE(server_->running()) << "stand-in server did not start"; }
  static std::string url(const std::string& path) { return server_->url(path); }
  static HttpStandin* server_;
};
HttpStandin* Http::server_ = nullptr;

TEST_F(Http, ResponseWithHeadersInOrder) {
  HttpResponse r = expect_response(get(url("/ok")));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello");
  EXPECT_EQ(r.header("content-type"), "text/plain");  // names compared ignoring case
  std::vector<std::string> twos;
  // header() yields a single value, so the list itself is walked to see that a repeated header
  // keeps both entries in the order sent.
  for (const auto& [n, v] : r.headers) {
    if (n == "X-Two") twos.push_back(v);
  }
  EXPECT_EQ(twos, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(r.header("X-Missing").has_value());
}

TEST_F(Http, StatusBelow400IsAResponseAbove400AFailureWithBody) {
  struct Case {
    int status;
    bool failure;
  };
  // 299 and 400 sit on either side of the split; the 3xx answers, which are transport failures,
  // have their own test below.
  for (const Case c : {Case{200, false}, Case{201, false}, Case{299, false}, Case{400, true}, Case{401, true},
                       Case{404, true}, Case{429, true}, Case{500, true}, Case{503, true}}) {
    SCOPED_TRACE(c.status);
    HttpOutcome outcome = get(url("/status/" + std::to_string(c.status)));
    const std::string body = "status " + std::to_string(c.status) + " body";
    if (c.failure) {
      const auto* f = std::get_if<StatusFailure>(&outcome);
      // Stops the whole test, not just this case, because the next lines dereference the pointer.
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->response.status, c.status);
      EXPECT_EQ(f->response.body, body);  // the body of an error answer is kept
    } else {
      HttpResponse r = expect_response(outcome);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.body, body);
    }
  }
}

TEST_F(Http, GzipBodyIsDecoded) {
  HttpResponse r = expect_response(get(url("/gzip")));
  std::string expected;
  // The decoded text is 10 characters repeated 1000 times, 10000 bytes in all.
  for (int i = 0; i < 1000; ++i) expected += "gzip body ";
  EXPECT_EQ(r.body, expected);
  // The header stays although the body is already unpacked, so a caller must not take it as a sign
  // to decode again.
  EXPECT_EQ(r.header("Content-Encoding"), "gzip");
}

TEST_F(Http, RequestCarriesMethodHeadersAndBodyAsGiven) {
  HttpRequest req;
  req.method = "POST";
  req.url = url("/echo?q=1#fragment-not-sent");
  req.headers = {{"Content-Type", "application/json"}, {"X-First", "1"}, {"Cookie", "js_session=abc"}, {"X-Last", "z"}};
  // The three bytes E5 BC A0 are one UTF-8 character, which shows that text beyond ASCII arrives
  // unchanged.
  req.body = "{\"a\":\"\xE5\xBC\xA0\"}";
  HttpResponse r = expect_response(http_send(req));
  auto echo = parse_json(r.body);
  ASSERT_TRUE(echo.has_value()) << r.body;
  EXPECT_EQ((*echo)["method"], "POST");
  EXPECT_EQ((*echo)["path"], "/echo?q=1");
  EXPECT_EQ((*echo)["body"], req.body);
  std::vector<std::string> mine;
  bool accepts_gzip = false;
  for (const auto& h : (*echo)["headers"]) {
    std::string name = h[0], value = h[1];
    // Only the caller's own headers are collected, since the client adds others such as Host.
    // Their relative order must survive, with Cookie still between the two X- headers.
    if (name.starts_with("X-") || name == "Cookie") mine.push_back(name + "=" + value);
    if (name == "Accept-Encoding" && value.find("gzip") != std::string::npos) accepts_gzip = true;
    // An Expect header would ask the server for an interim reply before the body is sent, which
    // can delay the request.
    EXPECT_NE(name, "Expect");
  }
  EXPECT_EQ(mine, (std::vector<std::string>{"X-First=1", "Cookie=js_session=abc", "X-Last=z"}));
  EXPECT_TRUE(accepts_gzip);

  req.method = "PUT";
  // An empty body must not turn the PUT into another method.
  req.body = "";
  EXPECT_EQ((*parse_json(expect_response(http_send(req)).body))["method"], "PUT");
}

TEST_F(Http, TimeoutCoversTheWholeRequest) {
  // The server would take 5000 ms to answer and the limit is 300 ms, so the limit has to cover
  // waiting for the response and not only connecting.
  HttpOutcome outcome = get(url("/sleep?ms=5000"), std::chrono::milliseconds(300));
  EXPECT_EQ(transport_kind(outcome), TransportKind::Timeout);
  // The same path answers when given the time.
  EXPECT_EQ(expect_response(get(url("/sleep?ms=10"))).body, "slept");
}

TEST_F(Http, BodyCap) {
  const size_t mb = 1024 * 1024;
  // max_body is left at its default here, so the 11 MiB and 9 MiB cases together place that
  // default between the two sizes.
  EXPECT_EQ(transport_kind(get(url("/size?bytes=" + std::to_string(11 * mb)))), TransportKind::TooLarge);
  EXPECT_EQ(expect_response(get(url("/size?bytes=" + std::to_string(9 * mb)))).body.size(), 9 * mb);
  // The cap counts decoded bytes: a small gzip body that unpacks past it is refused too.
  EXPECT_EQ(transport_kind(get(url("/gzip-zeros?bytes=" + std::to_string(11 * mb)))), TransportKind::TooLarge);
  EXPECT_EQ(expect_response(get(url("/gzip-zeros?bytes=" + std::to_string(9 * mb)))).body, std::string(9 * mb, '\0'));
  // The exact limit passes, one byte more does not.
  HttpRequest req;
  req.url = url("/size?bytes=100");
  req.max_body = 100;
  EXPECT_EQ(expect_response(http_send(req)).body.size(), 100u);
  req.max_body = 99;
  EXPECT_EQ(transport_kind(http_send(req)), TransportKind::TooLarge);
}

TEST_F(Http, RedirectIsNotFollowed) {
  HttpOutcome outcome = get(url("/redirect"));
  // Fatal on purpose: std::get below would throw if the outcome held another alternative.
  ASSERT_EQ(transport_kind(outcome), TransportKind::Redirect);
  const auto& failure = std::get<TransportFailure>(outcome);
  EXPECT_NE(failure.text.find("302"), std::string::npos);
  EXPECT_EQ(failure.text.find("/target"), std::string::npos) << "the Location stays out of the text";
  // The 3xx itself is kept for the caller, Location included.
  ASSERT_TRUE(failure.redirect.has_value());
  EXPECT_EQ(failure.redirect->status, 302);
  // A missing Location becomes an empty string, in which the search finds nothing, so the check
  // fails instead of reading an empty optional.
  EXPECT_NE(failure.redirect->header("location").value_or("").find("/target"), std::string::npos);
  // The target was never asked for.
  EXPECT_EQ(expect_response(get(url("/hits?path=/target"))).body, "0");
}

TEST_F(Http, ACancelledRequestEndsEarly) {
  std::atomic<bool> stop{false};
  HttpRequest req;
  req.url = url("/sleep?ms=8000");
  // The three possible endings lie far apart: cancelled at about 200 ms, answered at 8 s, timed
  // out at 20 s. The kind thus shows which one took effect.
  req.timeout = std::chrono::seconds(20);
  // The flag is set by another thread while the request runs, hence the atomic. It stays true
  // afterwards, which the second request below relies on.
  req.cancelled = [&] { return stop.load(); };
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  HttpOutcome outcome = http_send(req);
  stopper.join();
  // Not the server's late "slept": the request ended when it was told to.
  EXPECT_EQ(transport_kind(outcome), TransportKind::Cancelled);
  // Already cancelled: nothing is sent.
  EXPECT_EQ(transport_kind(http_send(req)), TransportKind::Cancelled);
  // A check that never says so changes nothing.
  req.url = url("/ok");
  req.cancelled = [] { return false; };
  EXPECT_EQ(expect_response(http_send(req)).body, "hello");
}

TEST_F(Http, ProxyEnvironmentIsIgnored) {
  // A proxy that does not exist: a request that used it would fail to connect.
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  ::setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
  ::setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
  // The request runs while the variables are set; they are removed before the result is checked,
  // so later tests in this process do not see them.
  HttpOutcome outcome = get(url("/ok"));
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  ::unsetenv("ALL_PROXY");
  EXPECT_EQ(expect_response(outcome).body, "hello");
}

TEST_F(Http, ManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock.
  std::vector<std::string> bodies(8);
  for (size_t i = 0; i < bodies.size(); ++i) {
    threads.emplace_back([&, i] {
      HttpOutcome outcome = get(url("/sleep?ms=50"));
      // A failed request leaves its element empty, which the comparison with "slept" after the
      // joins reports.
      if (auto* r = std::get_if<HttpResponse>(&outcome)) bodies[i] = r->body;
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& b : bodies) EXPECT_EQ(b, "slept");
}

TEST_F(Http, RefusedBeforeSending) {
  const auto request = [](std::string method, std::string url, HttpHeaders headers = {}) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.headers = std::move(headers);
    return r;
  };
  // Each entry breaks one rule of a well-formed request. The CR LF value, if sent as it is, would
  // end its header line and add a second header, X-Injected.
  const std::vector<std::pair<HttpRequest, std::string>> cases = {
      {request("GET", "file:///etc/passwd"), "only http and https"},
      {request("GET", "ftp://127.0.0.1/"), "only http and https"},
      {request("GET", "/relative"), "not an absolute URL"},
      {request("GET X", url("/refused")), "blank in the method"},
      {request("", url("/refused")), "empty method"},
      {request("GET", url("/refused"), {{"X-A", "1\r\nX-Injected: 1"}}), "CR LF in a header value"},
      {request("GET", url("/refused"), {{"X A", "1"}}), "blank in a header name"},
      {request("GET", url("/refused"), {{"", "1"}}), "empty header name"},
  };
  for (const auto& [req, why] : cases) {
    // The kind must be Other: a Connect or Timeout here would mean the request had been attempted.
    EXPECT_EQ(transport_kind(http_send(req)), TransportKind::Other) << why;
  }
  // None of the refused requests reached the server.
  EXPECT_EQ(expect_response(get(url("/hits?path=/refused"))).body, "0");
}

TEST(HttpTransport, ConnectionRefused) {
  // A port that was just free: nothing listens on it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is still 0, which lets the kernel choose a free one; getsockname then reads
  // back which it was. The socket never listens and is closed before the request.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ::close(fd);
  EXPECT_EQ(transport_kind(get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/")),
            TransportKind::Connect);
}

// The names are spelled out as literals, so changing the text for a kind fails here.
TEST(HttpTransport, TransportKindNames) {
  const std::vector<std::pair<TransportKind, std::string>> names = {
      {TransportKind::Connect, "connect"},
      {TransportKind::Dns, "dns"},
      {TransportKind::Tls, "tls"},
      {TransportKind::Timeout, "timeout"},
      {TransportKind::TooLarge, "too-large"},
      {TransportKind::Redirect, "redirect"},
      {TransportKind::Cancelled, "cancelled"},
      {TransportKind::Other, "other"},
  };
  for (const auto& [kind, name] : names) EXPECT_EQ(transport_kind_name(kind), name);
}

// Every test gets its own folder for the certificate files and starts its own server, because the
// certificate differs between tests.
class HttpTls : public ::testing::Test {
 protected:
  zorvel::testing::ScopedTempDir dir_;
};

TEST_F(HttpTls, UntrustedCertificateFailsTrustedOneWorks) {
  auto cert = zorvel::testing::make_self_signed_certificate(dir_.path());
  ASSERT_TRUE(cert.has_value()) << "openssl req failed";
  StandinServer server(cert);
  ASSERT_TRUE(server.running());

  // No ca_file is set, so the self-signed certificate has nothing to vouch for it and the
  // handshake must fail.
  HttpOutcome untrusted = get(server.url("/ok"));
  EXPECT_EQ(transport_kind(untrusted), TransportKind::Tls);

  HttpRequest req;
  req.url = server.url("/ok");
  // The self-signed certificate serves as its own authority, so naming it here is enough for the
  // same server to be accepted.
  req.ca_file = cert->cert.string();
  EXPECT_EQ(expect_response(http_send(req)).body, "hello");
}

TEST_F(HttpTls, CertificateForAnotherHostFails) {
  // Trusted, but issued for another name: host verification must refuse it.
  auto cert = zorvel::testing::make_self_signed_certificate(dir_.path(), "DNS:other.invalid");
  ASSERT_TRUE(cert.has_value()) << "openssl req failed";
  StandinServer server(cert);
  ASSERT_TRUE(server.running());
  HttpRequest req;
  req.url = server.url("/ok");
  // Set as in the passing case above, so the host name is what is left to cause the failure.
  req.ca_file = cert->cert.string();
  EXPECT_EQ(transport_kind(http_send(req)), TransportKind::Tls);
}

}  // namespace
}  // namespace zorvel::base
