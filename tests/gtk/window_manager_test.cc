// Window commands that only a window manager carries out (maximise, full screen, minimise, focus),
// under an openbox that the test starts on the Xvfb display, and the window drag.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "support/gui_harness.h"

extern char** environ;

namespace zorvel::testing {
namespace {

using platform::PhysicalSize;
using platform::WindowEvent;
using platform::WindowEventKind;

// openbox for the length of one test.
class WindowManager {
 public:
  // A failed spawn leaves pid_ at -1, which makes running() false and the destructor do nothing. A
  // started process is not yet a working window manager, so tests wait for ready() as well.
  WindowManager() {
    char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~WindowManager() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      // Waiting reaps the child and makes sure this openbox is gone before the next test starts.
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  bool running() const { return pid_ > 0; }
  // The WM announces itself on the root window once it manages the screen.
  static bool ready() {
    return run_capture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
  }

 private:
  pid_t pid_ = -1;
};

class WindowManagerTest : public GuiTest {
 protected:
  // Every Resized event with the state the queries give inside the handler: "WxH max fs".
  void record_window_events() {
    // The queries run inside the handler on purpose: an event raised before the shell has updated
    // its own state would be recorded without " max" or " fs", and the waits below would fail.
    shell->set_window_event_handler([this](const std::string& window, WindowEvent& event) {
      if (event.kind == WindowEventKind::Resized) {
        bool max = shell->is_window_maximized(window).value_or(false);
        bool fs = shell->is_window_fullscreen(window).value_or(false);
        rec.add("resized", std::to_string(event.size.width) + "x" + std::to_string(event.size.height) +
                               (max ? " max" : "") + (fs ? " fs" : ""));
      }
      if (event.kind == WindowEventKind::Focused) rec.add("focus", event.focused ? "in" : "out");
    });
  }
};

// The second lambda given to drive plays the user while the window is up: it sends each shell call
// through ui() and then waits for the recorded event, since the window manager carries out the
// change some time after the call returns.
TEST_F(WindowManagerTest, MaximiseFullScreenAndMinimiseRaiseResizedWithTheNewState) {
  WindowManager wm;
  ASSERT_TRUE(wm.running());
  // Waited for before the window is built, so that openbox manages it from the start.
  ASSERT_TRUE(eventually([] { return WindowManager::ready(); }));
  // Set before the window exists, so its first Resized event is recorded too.
  record_window_events();
  auto spec = main_window("about:blank");
  spec.webview.background = platform::Rgba{0, 0, 255, 255};  // tells the web view from the window
  auto result = drive([&] { return shell->build_window(spec); },
                      [&] {
                        EXPECT_TRUE(eventually([&] { return rec.has("resized", "1280x840"); }));
                        // Activation through the window manager, asked again until it has taken the window over.
                        EXPECT_TRUE(eventually([&] {
                          // Each round looks for the focus event first and asks again only when it
                          // is missing, so a request that came too early does no harm.
                          if (rec.has("focus", "in")) return true;
                          run_capture({"xdotool", "search", "--name", "zorvel-gtk-test", "windowactivate"});
                          std::this_thread::sleep_for(100ms);
                          return false;
                        }));

                        ui([&] { EXPECT_TRUE(shell->maximize_window("main").has_value()); });
                        // The size alone would not tell maximised from full screen, as both fill
                        // the 1920x1080 screen; the suffix does.
                        EXPECT_TRUE(eventually([&] { return rec.has("resized", "1920x1080 max"); }))
                            << ::testing::PrintToString(rec.all("resized"));
                        ui([&] { EXPECT_TRUE(shell->is_window_maximized("main").value_or(false)); });
                        // The first web view follows the window to the far corner of the screen.
                        EXPECT_TRUE(eventually([] { return screen_pixel(1910, 1070) == "#0000FF"; }))
                            << screen_pixel(1910, 1070);
                        ui([&] { EXPECT_TRUE(shell->unmaximize_window("main").has_value()); });
                        // The last event is compared here, because "1280x840" was already recorded
                        // when the window opened and has() would succeed at once.
                        EXPECT_TRUE(eventually([&] { return rec.all("resized").back() == "1280x840"; }))
                            << ::testing::PrintToString(rec.all("resized"));

                        ui([&] { EXPECT_TRUE(shell->set_window_fullscreen("main", true).has_value()); });
                        EXPECT_TRUE(eventually([&] { return rec.has("resized", "1920x1080 fs"); }))
                            << ::testing::PrintToString(rec.all("resized"));
                        ui([&] { EXPECT_TRUE(shell->is_window_fullscreen("main").value_or(false)); });
                        ui([&] { EXPECT_TRUE(shell->set_window_fullscreen("main", false).has_value()); });
                        EXPECT_TRUE(eventually([&] { return rec.all("resized").back() == "1280x840"; }))
                            << ::testing::PrintToString(rec.all("resized"));
                        // The fallback is true here and false in the checks above, so a query that
                        // fails also fails the expectation.
                        ui([&] { EXPECT_FALSE(shell->is_window_fullscreen("main").value_or(true)); });

                        ui([&] { EXPECT_TRUE(shell->minimize_window("main").has_value()); });
                        // Losing the focus is the sign of the minimise, which is why the test
                        // first made sure that the window had it.
                        EXPECT_TRUE(eventually([&] { return rec.has("focus", "out"); }));
                      });
  ASSERT_TRUE(result.has_value()) << result.error();
}

// No openbox is started for this test: the window has to follow the pointer through
// start_window_drag alone.
TEST_F(WindowManagerTest, WindowDragFollowsThePointer) {
  shell->set_window_event_handler([this](const std::string& window, WindowEvent& event) {
    if (event.kind == WindowEventKind::Moved) rec.add("moved", window);
  });
  auto result =
      drive([&] { return shell->build_window(main_window("about:blank")); },
            [&] {
              // 320 is the left edge of a 1280 wide window centred on the 1920 wide screen, (1920
              // - 1280) / 2. The pointer positions below count on that place.
              ASSERT_TRUE(eventually([] { return x_window_geometry("zorvel-gtk-test")[0] == 320; }));
              run_capture({"xdotool", "mousemove", "400", "130"});
              run_capture({"xdotool", "mousedown", "1"});
              std::this_thread::sleep_for(100ms);
              // The drag starts while button 1 is already down, as it would from a press on a
              // title bar.
              ui([&] { EXPECT_TRUE(shell->start_window_drag("main").has_value()); });
              std::this_thread::sleep_for(100ms);
              for (int step = 1; step <= 5; ++step) {
                // Five steps of 20 pixels bring the pointer from (400, 130) to (500, 230), a shift
                // of 100 both ways. The window should therefore go from (320, 120) to (420, 220).
                run_capture({"xdotool", "mousemove", std::to_string(400 + 20 * step), std::to_string(130 + 20 * step)});
                std::this_thread::sleep_for(30ms);
              }
              run_capture({"xdotool", "mouseup", "1"});
              EXPECT_TRUE(eventually([] {
                auto g = x_window_geometry("zorvel-gtk-test");
                return g[0] == 420 && g[1] == 220;
              })) << ::testing::PrintToString(x_window_geometry("zorvel-gtk-test"));
              EXPECT_TRUE(rec.has("moved", "main"));
              // An unknown window name must come back as an error.
              ui([&] { EXPECT_FALSE(shell->start_window_drag("nope").has_value()); });
            });
  ASSERT_TRUE(result.has_value()) << result.error();
}

}  // namespace
}  // namespace zorvel::testing
