// The hand-over socket on the fake backend: a second start's request brings window "main" of the
// holder to the front; a closing holder says so; anything else (other bytes, another user's
// process) does nothing at all.
#include "app/handover.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "base/log.h"
#include "shell/window_events.h"
#include "support/data_dir.h"
#include "support/shell_app.h"

namespace zorvel::app {
namespace {

using testing::FakeApp;

// A holder: window "main" built, minimised, and the listener on a private data folder.
class Holder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.data());
    platform::WindowSpec spec;
    spec.label = "main";
    spec.webview.label = "main";
    ASSERT_TRUE(fx.shell->build_window(spec));
    ASSERT_TRUE(fx.shell->minimize_window("main"));
    ASSERT_TRUE(start_handover_listener(fx.app, dir.data()));
  }
  void TearDown() override { shell::CLOSING = false; }

  std::filesystem::path socket_path() const { return dir.data() / kHandoverSocket; }
  platform::fake::FakeWindow window() const { return *fx.shell->window("main"); }

  // Connects as a second start would, sends `bytes` (then ends its stream unless `keep_open`) and
  // returns whatever the holder answered before it closed the connection.
  std::string exchange(const std::string& bytes, bool keep_open = false) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket_path().c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    if (!bytes.empty()) {
      EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    if (!keep_open) ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buf[64];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, size_t(n));
    ::close(fd);
    return answer;
  }

  testing::TempDataDir dir;
  FakeApp fx;
  base::LogCapture log;
};

TEST_F(Holder, ASecondStartBringsTheWindowToTheFront) {
  EXPECT_EQ(ask_holder_to_show(dir.data()), Handover::Shown);
  EXPECT_EQ(window().presented, 0) << "the raise is UI work: it waits for the UI queue";
  fx.shell->run_pending();
  EXPECT_EQ(window().presented, 1);
  EXPECT_FALSE(window().minimized);
  EXPECT_TRUE(log.lines().empty());
  // Every start asks again, and every one is answered.
  EXPECT_EQ(ask_holder_to_show(dir.data()), Handover::Shown);
  fx.shell->run_pending();
  EXPECT_EQ(window().presented, 2);
}

// The socket is the owner's alone, and a socket file an ended run left behind is replaced.
TEST_F(Holder, TheSocketIsOwnerOnlyAndAStaleOneIsReplaced) {
  struct stat st {};
  ASSERT_EQ(::stat(socket_path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  testing::TempDataDir other;
  std::filesystem::create_directories(other.data());
  other.write(std::string(kHandoverSocket), "left by a run that ended abruptly");
  FakeApp next;
  platform::WindowSpec spec;
  spec.label = "main";
  spec.webview.label = "main";
  ASSERT_TRUE(next.shell->build_window(spec));
  ASSERT_TRUE(start_handover_listener(next.app, other.data()));
  EXPECT_EQ(ask_holder_to_show(other.data()), Handover::Shown);
}

// A holder that is closing (its window hidden, its exit on a timer) raises nothing; the second start
// learns it and waits for the folder instead of leaving at once.
TEST_F(Holder, AClosingHolderSaysSoAndShowsNothing) {
  shell::CLOSING = true;
  EXPECT_EQ(ask_holder_to_show(dir.data()), Handover::Closing);
  fx.shell->run_pending();
  EXPECT_EQ(window().presented, 0);
  EXPECT_TRUE(window().minimized);
}

// The one fixed request, whole and alone, is all the socket takes; every other byte string gets no
// answer, does nothing and is logged.
TEST_F(Holder, AnythingButTheRequestIsRefused) {
  const std::string request(kShowWindowRequest);
  const struct {
    std::string bytes;
    bool keep_open;
    const char* why;
  } cases[] = {
      {"", false, "nothing sent"},
      {request.substr(0, request.size() - 1), false, "the request without its line end"},
      {request + "x", false, "one byte more"},
      {request + request, false, "the request twice"},
      {"zorvel close-window\n", false, "another command"},
      {"ZORVEL SHOW-WINDOW\n", false, "another letter case"},
      {std::string(4096, 'a'), false, "a flood of bytes"},
      {request, true, "the stream never ends within the bound: it may still go on"},
  };
  for (const auto& c : cases) {
    log.clear();
    EXPECT_EQ(exchange(c.bytes, c.keep_open), "") << c.why;
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[desktop] handover: refused a request that is not the show-window request"})
        << c.why;
  }
  fx.shell->run_pending();
  EXPECT_EQ(window().presented, 0);
  EXPECT_TRUE(window().minimized);
  // The socket still takes the real request afterwards.
  EXPECT_EQ(exchange(request), kShownAnswer);
}

// A process of another user that reaches the socket (here: the folder and the socket opened up to
// everyone, which the client never does) is refused before a byte of it is read.
TEST_F(Holder, AProcessOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  std::filesystem::permissions(dir.root(), std::filesystem::perms::all);
  std::filesystem::permissions(dir.data(), std::filesystem::perms::all);
  std::filesystem::permissions(socket_path(), std::filesystem::perms::all);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socket_path().c_str());
  const std::string request(kShowWindowRequest);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls here: the parent has threads.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char buf[16];
    // No answer: the end of the stream, or a reset (the holder closed with the request unread).
    ::_exit(::recv(fd, buf, sizeof buf, 0) > 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered; 2: could not become another user; 3: could not connect";
  fx.shell->run_pending();
  EXPECT_EQ(window().presented, 0);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"[desktop] handover: refused a connection from a process of another user"});
}

// The listener is a worker like every other: it ends when the client stops, and its socket goes.
TEST_F(Holder, TheListenerEndsWithTheClientAndTakesItsSocket) {
  EXPECT_EQ(fx.app->workers().running("handover"), 1u);
  fx.app->workers().stop_and_join();
  EXPECT_FALSE(std::filesystem::exists(socket_path()));
  EXPECT_EQ(ask_holder_to_show(dir.data()), Handover::NoAnswer);
}

TEST(Handover, NobodyListeningIsNoAnswer) {
  testing::TempDataDir dir;
  std::filesystem::create_directories(dir.data());
  EXPECT_EQ(ask_holder_to_show(dir.data()), Handover::NoAnswer);
  dir.write(std::string(kHandoverSocket), "not a socket");
  EXPECT_EQ(ask_holder_to_show(dir.data()), Handover::NoAnswer);
}

}  // namespace
}  // namespace zorvel::app
