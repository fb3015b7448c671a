#pragma once
// Drives the real GTK shell in tests: the event loop runs on the test's main thread while the test
// body runs on a driver thread that reaches the UI thread only through post() (ui()) and the shell's
// thread-safe calls. Handlers record what they saw in a Recorder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gtk/gtk_shell.h"
#include "support/http_server.h"

namespace zorvel::testing {

using namespace std::chrono_literals;

// What the handlers saw, by channel ("title", "navigation", "frame-hook", ...). Any thread.
class Recorder {
 public:
  void add(const std::string& channel, std::string value);
  std::vector<std::string> all(const std::string& channel) const;
  bool has(const std::string& channel, const std::string& value) const;
  size_t count(const std::string& channel, const std::string& value) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::vector<std::string>> seen_;
};

// Runs a program (no shell) and returns what it wrote to standard output.
std::string run_capture(const std::vector<std::string>& argv);
// The colour of one screen pixel as "#RRGGBB" (ImageMagick's import of the root window).
std::string screen_pixel(int x, int y);
// Absolute position and size of the X window with this name, from xwininfo: {x, y, width, height}.
std::vector<int> x_window_geometry(const std::string& name);

// How long a wait for a condition (a page's title, a pixel, a window's place) goes on before the test
// fails: no measure of speed, only the end of a test that would otherwise never end.
inline constexpr std::chrono::milliseconds kConditionBound = 180s;

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Handlers that record into `rec`; navigations proceed unless `allow` says otherwise.
  platform::WebViewHandlers recording_handlers(std::function<bool(const std::string&)> allow = {});
  // Window "main" (1280x840, frameless, centred) whose first web view "main" shows `url`.
  platform::WindowSpec main_window(const std::string& url, std::vector<platform::InitScript> scripts = {},
                                   std::function<bool(const std::string&)> allow = {});
  // Runs `setup` then the loop; `body` runs on a driver thread and the loop stops when it returns.
  // Returns what run() returned.
  Result<int> drive(std::function<Result<void>()> setup, std::function<void()> body);

  // From the driver thread: runs `fn` on the UI thread and returns its result.
  template <class F>
  auto ui(F fn) -> decltype(fn()) {
    using T = decltype(fn());
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(fn));
    auto result = task->get_future();
    if (!shell->post([task] { (*task)(); })) {
      ADD_FAILURE() << "post refused";
      std::abort();
    }
    if (result.wait_for(kConditionBound) != std::future_status::ready) {
      ADD_FAILURE() << "UI task did not run";
      std::abort();
    }
    return result.get();
  }
  // From the driver thread: polls `condition` until it holds or `timeout` passes. The default bound
  // only ends a test whose condition will never come: on a loaded machine a page may take a minute.
  bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kConditionBound);
  bool saw_title(const std::string& title, std::chrono::milliseconds timeout = kConditionBound) {
    return eventually([&] { return rec.has("title", title); }, timeout);
  }
  // Evaluates in web view `label` from the driver thread and waits until its title becomes `title`.
  bool eval_until_title(const std::string& script, const std::string& title, const std::string& world = "",
                        const std::string& label = "main");

  HttpServer server;
  Recorder rec;
  std::unique_ptr<platform::Shell> shell;
};

}  // namespace zorvel::testing
