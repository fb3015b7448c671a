/*
 * Runs a test body beside the GTK loop and gathers what can be observed from it. Handlers write
 * into a Recorder on one side while the driver thread polls it through eventually(), so the
 * Recorder's mutex is what joins the two. drive() sets the order: setup inside run(), then the
 * body, then exit_app() and the join. What the web views do not report, such as pixels and window
 * geometry, is read by spawning X tools and parsing their output.
 */
#include "support/gui_harness.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <thread>

extern char** environ;

namespace zorvel::testing {

void Recorder::add(const std::string& channel, std::string value) {
  std::lock_guard lock(mu_);
  seen_[channel].push_back(std::move(value));
}

// Returns a copy, so callers can walk the list while handlers go on adding. An unknown channel
// gives an empty list and is not created.
std::vector<std::string> Recorder::all(const std::string& channel) const {
  std::lock_guard lock(mu_);
  auto it = seen_.find(channel);
  return it == seen_.end() ? std::vector<std::string>{} : it->second;
}

bool Recorder::has(const std::string& channel, const std::string& value) const { return count(channel, value) > 0; }

size_t Recorder::count(const std::string& channel, const std::string& value) const {
  auto list = all(channel);
  return static_cast<size_t>(std::count(list.begin(), list.end(), value));
}

// The exit status is not reported: a program that cannot be started and one that prints nothing
// both give "".
std::string run_capture(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> args;
  // The pointers borrow from `argv`, which outlives the spawn; the list must end in a null
  // pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string out;
  // Reads to the end before waiting: a child with more output than the pipe holds would block on
  // writing and never exit. The end only comes once the parent's own write end is closed.
  if (rc == 0) {
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  ::close(pipe_fds[0]);
  return out;
}

std::string screen_pixel(int x, int y) {
  std::string text = run_capture({"import", "-window", "root", "-crop",
                                  "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", "txt:-"});
  std::smatch m;
  // Without a match the raw output is returned, so a failed comparison shows what the tool
  // printed.
  if (std::regex_search(text, m, std::regex("#([0-9A-Fa-f]{6})"))) return "#" + m[1].str();
  return text;
}

std::vector<int> x_window_geometry(const std::string& name) {
  std::string text = run_capture({"xwininfo", "-name", name});
  std::vector<int> out;
  // A key that is not found gives -1, so the result has four entries even when no window matches.
  for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"}) {
    auto at = text.find(key);
    out.push_back(at == std::string::npos ? -1 : std::atoi(text.c_str() + at + std::strlen(key)));
  }
  return out;
}

void GuiTest::SetUp() {
  auto made = platform::gtk::make_gtk_shell();
  ASSERT_TRUE(made.has_value()) << made.error();
  shell = std::move(*made);
}

void GuiTest::TearDown() { shell.reset(); }

platform::WebViewHandlers GuiTest::recording_handlers(std::function<bool(const std::string&)> allow) {
  platform::WebViewHandlers handlers;
  handlers.on_navigation = [this, allow](const std::string& url, const platform::NavigationSender& sender) {
    // Recorded before `allow` is asked, so refused navigations show up as well.
    rec.add("navigation", url);
    rec.add("sender", url + " referrer=" + sender.referrer + " document=" + sender.document);
    return allow ? allow(url) : true;
  };
  handlers.on_load_started = [this](const std::string& url) { rec.add("load", url); };
  handlers.on_new_window = [this](const std::string& url) { rec.add("new-window", url); };
  handlers.on_title_changed = [this](const std::string& title) { rec.add("title", title); };
  return handlers;
}

platform::WindowSpec GuiTest::main_window(const std::string& url, std::vector<platform::InitScript> scripts,
                                          std::function<bool(const std::string&)> allow) {
  platform::WindowSpec spec;
  spec.label = "main";
  spec.title = "zorvel-gtk-test";
  spec.inner_size = {1280, 840};
  spec.min_inner_size = platform::LogicalSize{960, 640};
  spec.decorations = false;
  spec.background = platform::Rgba{0xF5, 0xF5, 0xF7, 255};
  spec.centred = true;
  spec.webview.label = "main";
  spec.webview.url = url;
  spec.webview.init_scripts = std::move(scripts);
  spec.webview.handlers = recording_handlers(std::move(allow));
  spec.webview.background = spec.background;
  return spec;
}

Result<int> GuiTest::drive(std::function<Result<void>()> setup, std::function<void()> body) {
  std::promise<void> started;
  auto started_future = started.get_future();
  // The driver starts before the loop but holds until setup has run inside run(), so the body
  // finds what setup built. exit_app() then lets run() return.
  std::thread driver([&] {
    started_future.wait();
    if (body) body();
    shell->exit_app(0);
  });
  auto result = shell->run([&]() -> Result<void> {
    auto done = setup ? setup() : Result<void>{};
    started.set_value();
    return done;
  });
  // The thread uses this function's locals by reference, so it has to end before they go.
  driver.join();
  return result;
}

bool GuiTest::eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last look after the deadline counts a condition that came true during the final sleep, and
  // checks once even with a zero timeout.
  return condition();
}

bool GuiTest::eval_until_title(const std::string& script, const std::string& title, const std::string& world,
                               const std::string& label) {
  auto queued = shell->evaluate_script(label, script, world);
  if (!queued) {
    ADD_FAILURE() << queued.error();
    return false;
  }
  // A title recorded earlier also satisfies this, so each script needs a title not yet seen in the
  // test, and the view needs handlers that record titles.
  return saw_title(title);
}

}  // namespace zorvel::testing
