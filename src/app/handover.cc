#include "app/handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/log.h"
#include "platform/ui_thread.h"
#include "shell/labels.h"
#include "shell/window_events.h"

namespace zorvel::app {

namespace {

using Clock = std::chrono::steady_clock;

// How often the listener looks whether the client is stopping while nobody connects.
constexpr int kStopPollMs = 200;

void log_line(const std::string& text) { base::print_error_line("[desktop] handover: " + text); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&&) = delete;
  Fd(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

Result<sockaddr_un> socket_address(const std::filesystem::path& data_dir) {
  const std::string path = (data_dir / kHandoverSocket).string();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) return fail("the data folder's path is too long for a socket");
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// Whether the process at the other end of `fd` runs as this process's user.
bool peer_is_this_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred && cred.uid == ::geteuid();
}

// What the peer sends until it ends its stream, at most `limit` bytes and until `deadline`. `ended`:
// the stream ended within both bounds.
struct Received {
  std::string bytes;
  bool ended = false;
};

Received receive_bounded(int fd, size_t limit, Clock::time_point deadline) {
  Received got;
  char buf[64];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return got;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return got;
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return got;
    if (n == 0) {
      got.ended = true;
      return got;
    }
    got.bytes.append(buf, static_cast<size_t>(n));
    if (got.bytes.size() > limit) return got;  // more than the request: never the request
  }
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// One connection on the listener: the peer is checked first, then its bytes; only then is anything
// done, and the one thing done is the raise of the window.
void serve(const platform::AppHandle& app, int fd) {
  if (!peer_is_this_user(fd)) {
    log_line("refused a connection from a process of another user");
    return;
  }
  Received got = receive_bounded(fd, kShowWindowRequest.size(), Clock::now() + kHandoverBound);
  if (!got.ended || got.bytes != kShowWindowRequest) {
    log_line("refused a request that is not the show-window request");
    return;
  }
  std::weak_ptr<platform::App> weak = app;
  const bool posted = !shell::CLOSING.load() && app->shell().post([weak] {
    if (auto live = weak.lock()) show_main_window(live);
  });
  send_all(fd, posted ? kShownAnswer : kClosingAnswer);
}

void listen_until_stopped(const platform::AppHandle& app, Fd listener, const std::filesystem::path& path) {
  while (!app->workers().stopping()) {
    pollfd p{listener.get(), POLLIN, 0};
    if (::poll(&p, 1, kStopPollMs) <= 0) continue;
    Fd conn(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (conn.get() >= 0) serve(app, conn.get());
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

Handover ask_holder_to_show(const std::filesystem::path& data_dir) {
  auto addr = socket_address(data_dir);
  if (!addr) return Handover::NoAnswer;
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return Handover::NoAnswer;
  // A Unix socket connects at once or not at all (EAGAIN: its queue is full; the holder is stuck).
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) return Handover::NoAnswer;
  // The folder is private, but the answer counts only from a process of this user all the same.
  if (!peer_is_this_user(fd.get())) return Handover::NoAnswer;
  send_all(fd.get(), kShowWindowRequest);
  ::shutdown(fd.get(), SHUT_WR);
  Received got = receive_bounded(fd.get(), kClosingAnswer.size(), Clock::now() + kHandoverBound);
  if (got.bytes == kShownAnswer) return Handover::Shown;
  if (got.bytes == kClosingAnswer) return Handover::Closing;
  return Handover::NoAnswer;
}

Result<void> start_handover_listener(const platform::AppHandle& app, const std::filesystem::path& data_dir) {
  platform::require_ui_thread(app->shell(), "start_handover_listener");
  auto addr = socket_address(data_dir);
  if (!addr) return fail(addr.error());
  const std::filesystem::path path = addr->sun_path;
  Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (listener.get() < 0) return fail(std::string("socket: ") + std::strerror(errno));
  // Whoever holds the folder's lock owns the socket's name: what is there is an ended run's.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    return fail(std::string("bind: ") + std::strerror(errno));
  }
  // Owner only, before anyone can connect (the umask made it so already in the client).
  if (::chmod(addr->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(listener.get(), 4) != 0) {
    const std::string error = std::strerror(errno);
    std::filesystem::remove(path, ec);
    return fail(error);
  }
  auto& workers = app->workers();
  workers.set_limit("handover", 1);
  // The worker owns the socket from here; a body that never runs closes it with the lambda.
  auto owned = std::make_shared<Fd>(std::move(listener));
  auto started = workers.spawn("handover", "handover",
                               [app, owned, path] { listen_until_stopped(app, Fd(owned->release()), path); });
  if (!started) {
    std::filesystem::remove(path, ec);
    return fail(started.error());
  }
  return {};
}

void show_main_window(const platform::AppHandle& app) {
  platform::require_ui_thread(app->shell(), "show_main_window");
  auto& ui = app->shell();
  if (shell::CLOSING.load() || !ui.has_window(shell::kMainLabel)) return;
  if (auto shown = ui.present_window(shell::kMainLabel); !shown) {
    log_line("the window cannot be brought to the front: " + base::escape_for_log(shown.error()));
  }
}

}  // namespace zorvel::app
