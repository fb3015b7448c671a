#pragma once
// Test helpers: running programs without a shell, and the stand-in HTTP(S) server of
// tests/support/http_standin.py on 127.0.0.1.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvel::testing {

// Runs `argv` (argv[0] looked up on PATH) to its end with standard output and error discarded;
// returns its exit status, or -1 when it could not be run.
int run_program(const std::vector<std::string>& argv);

// A fresh folder under the system temp folder, removed with everything in it on destruction.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A self-signed certificate and its key, made by `openssl req -x509`, valid for 127.0.0.1 (or for
// `alt_name` instead, to test a host mismatch).
struct TestCertificate {
  std::filesystem::path cert, key;
};
std::optional<TestCertificate> make_self_signed_certificate(const std::filesystem::path& dir,
                                                            const std::string& alt_name = "IP:127.0.0.1");

// The stand-in server as a child process; started by the constructor, stopped by the destructor.
class StandinServer {
 public:
  // Plain HTTP, or HTTPS with the given certificate.
  explicit StandinServer(std::optional<TestCertificate> tls = std::nullopt);
  // Another stand-in program (argv[0] looked up on PATH) that prints "PORT <n> [<m>]" when ready,
  // <m> being a second listener of its own.
  explicit StandinServer(const std::vector<std::string>& argv);
  ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  bool running() const { return port_ != 0; }
  int port() const { return port_; }
  int second_port() const { return second_port_; }
  // "http(s)://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  void start(const std::vector<std::string>& argv);
  int port_ = 0;
  int second_port_ = 0;
  bool tls_ = false;
};

}  // namespace zorvel::testing
