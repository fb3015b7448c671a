#pragma once
// A client on the fake backend for the tab-manager, dispatcher and window-event tests: window "main"
// with its web view on the service origin, `Tabs` and `Origins` registered, every subsystem wired in
// as at start-up, a manual clock, a fixed environment, captured error lines, and the window-event
// handler installed.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/env.h"
#include "base/log.h"
#include "platform/app.h"
#include "platform/fake/fake_shell.h"
#include "app/wiring.h"
#include "shell/bridge.h"
#include "shell/origins.h"
#include "shell/person_asks.h"
#include "shell/tabs.h"
#include "shell/window_events.h"

namespace zorvel::testing {

inline constexpr const char* kService = "https://www.zorveljobs.com";

class TabsWorld {
 public:
  // `service` is the service origin the client is built with (a stand-in's, for HTTP tests).
  explicit TabsWorld(std::map<std::string, std::string> env = {}, const std::string& service = kService)
      : env(std::move(env)) {
    shell::FULLSCREEN = false;
    shell::CLOSING = false;
    auto owned = std::make_unique<platform::fake::FakeShell>();
    fake = owned.get();
    app = std::make_shared<platform::App>(std::move(owned), clock, this->env);
    app->register_state(std::make_shared<shell::Tabs>(service, clock.monotonic_now()));
    app->register_state(shell::Origins{service, "https://career.example.test"});
    app::wire(app);
    platform::WindowSpec spec;
    spec.label = "main";
    spec.inner_size = {1280, 840};
    spec.webview.label = "main";
    spec.webview.url = service + "/";
    std::weak_ptr<platform::App> weak = app;
    spec.webview.handlers.on_navigation = [weak](const std::string& url, const platform::NavigationSender& sender) {
      auto live = weak.lock();
      return live ? shell::on_main_navigation(live, url, sender) : true;
    };
    shell::add_person_handlers(app, "main", spec.webview.handlers);
    (void)fake->build_window(spec);
    shell::install_frame_hook(app, "main", shell::HookVariant::Main);
    fake->set_window_event_handler([weak](const std::string& window, platform::WindowEvent& event) {
      if (auto live = weak.lock()) shell::on_main_window_event(live, window, event);
    });
  }

  ~TabsWorld() {
    app->workers().stop_and_join();  // no worker outlives the clock it sleeps on
    shell::FULLSCREEN = false;
    shell::CLOSING = false;
  }

  shell::Tabs& tabs() { return app->state<shell::Tabs>(); }

  std::vector<std::string> order() { return tabs().order; }
  std::string active() { return tabs().active; }

  // Runs the UI tasks queued so far (and what they queue in turn); expects at least `expected`.
  void run_posted(size_t expected) {
    EXPECT_GE(fake->pending(), expected);
    fake->run_pending();
  }
  // Runs the UI queue by hand until `done` holds. Work posted by real worker threads (cookie reads of
  // the talks and AI workers) is waited for, a few seconds at most; then tells whether `done` holds.
  template <class Done>
  bool run_posted_until(Done done) {
    fake->run_pending();
    for (int i = 0; i < 500 && !done(); ++i) {
      fake->wait_for_tasks(1, std::chrono::milliseconds(10));
      fake->run_pending();
    }
    return done();
  }

  // Scripts evaluated in `label`, in order.
  std::vector<std::string> scripts(const std::string& label) const { return fake->scripts_for(label); }

  base::LogCapture log;
  base::ManualClock clock;
  base::MapEnv env;
  platform::fake::FakeShell* fake = nullptr;
  platform::AppHandle app;
};

}  // namespace zorvel::testing
