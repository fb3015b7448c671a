/*
 * Runs helper programs for tests as child processes with their error output discarded. Short ones,
 * such as the openssl call that makes a certificate, are waited for and judged by exit code. The
 * server is left running: its constructor blocks until the child reports its port through a pipe,
 * and its destructor terminates and reaps it.
 */
#include "support/standin.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace zorvel::testing {
namespace fs = std::filesystem;
namespace {

std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  // The pointers borrow the strings of argv, which must outlive the result.
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Spawns `argv` with standard output to `stdout_fd` (or /dev/null when -1) and standard error to
// /dev/null. Returns the child's pid or -1.
pid_t spawn(const std::vector<std::string>& argv, int stdout_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) {
    // The copy made by dup2 does not inherit close-on-exec, so the child keeps its output although
    // the pipe itself is opened with O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  auto args = c_argv(argv);
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself; pid counts only when that is 0.
  return rc == 0 ? pid : -1;
}

}  // namespace

int run_program(const std::vector<std::string>& argv) {
  pid_t pid = spawn(argv, -1);
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal has no exit code and gives -1, like a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedTempDir::ScopedTempDir() {
  std::string tmpl = (fs::temp_directory_path() / "zorvel-test-XXXXXX").string();
  // On failure path_ stays empty, and the destructor then removes nothing.
  if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

std::optional<TestCertificate> make_self_signed_certificate(const fs::path& dir, const std::string& alt_name) {
  TestCertificate c{dir / "cert.pem", dir / "key.pem"};
  int rc =
      run_program({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", c.key.string(), "-out",
                   c.cert.string(), "-days", "1", "-subj", "/CN=zorvel test", "-addext", "subjectAltName=" + alt_name});
  if (rc != 0) return std::nullopt;
  return c;
}

StandinServer::StandinServer(std::optional<TestCertificate> tls) : tls_(tls.has_value()) {
  std::vector<std::string> argv = {"python3", std::string(ZORVEL_SOURCE_DIR) + "/tests/support/http_standin.py"};
  if (tls) {
    argv.insert(argv.end(), {"--cert", tls->cert.string(), "--key", tls->key.string()});
  }
  start(argv);
}

StandinServer::StandinServer(const std::vector<std::string>& argv) { start(argv); }

void StandinServer::start(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  // The parent's write end is closed right after this; otherwise the read below would never see
  // end of file if the child died before printing.
  pid_ = spawn(argv, fds[1]);
  ::close(fds[1]);
  if (pid_ < 0) {
    ::close(fds[0]);
    return;
  }
  // The first line is "PORT <n>", written once the socket listens.
  FILE* out = ::fdopen(fds[0], "r");
  char line[64] = {0};
  // Blocks until the line or end of file arrives. With no line the ports keep their initial
  // values, and a line with one number sets only port_.
  if (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
    std::sscanf(line, "PORT %d %d", &port_, &second_port_);
  }
  if (out != nullptr) std::fclose(out);  // the server writes nothing more
}

StandinServer::~StandinServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Waiting after the signal reaps the child, so none is left as a zombie or still running once
    // the object is gone.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::string StandinServer::url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace zorvel::testing
