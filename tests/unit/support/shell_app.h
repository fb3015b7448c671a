#pragma once
// An application on the fake backend for tests of the shell's own code, and a recording stand-in for
// the three hook dispatchers.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/env.h"
#include "platform/app.h"
#include "platform/fake/fake_shell.h"
#include "shell/bridge.h"

namespace zorvel::testing {

// The fake shell, a manual clock and a fixed environment around one App. `shell` stays owned by the
// App; the clock and the environment outlive it.
struct FakeApp {
  base::ManualClock clock;
  base::MapEnv env;
  platform::fake::FakeShell* shell = nullptr;
  platform::AppHandle app;

  FakeApp() {
    auto owned = std::make_unique<platform::fake::FakeShell>();
    shell = owned.get();
    app = std::make_shared<platform::App>(std::move(owned), clock, env);
  }
  // The owner rule (platform/workers.h): every worker is joined before the application goes.
  ~FakeApp() {
    if (app) app->workers().stop_and_join();
  }
};

// One dispatcher call as the bridge made it.
struct DispatchCall {
  std::string dispatcher;  // "desktop", "tab" or "profile"
  std::string label;       // the tab label ("" for the other two)
  std::string href;
  bool on_ui_thread = false;
  friend bool operator==(const DispatchCall&, const DispatchCall&) = default;
};

// Dispatchers that record every call and give a fixed answer.
class RecordingDispatchers {
 public:
  bool answer = false;

  shell::Dispatchers table() {
    shell::Dispatchers d;
    d.desktop = [this](const platform::AppHandle& app, const base::Url& url, const shell::HookSender& sender) {
      return record({"desktop", "", url.href, app->shell().on_ui_thread()}, sender);
    };
    d.tab = [this](const platform::AppHandle& app, const std::string& label, const base::Url& url,
                   const shell::HookSender& sender) {
      return record({"tab", label, url.href, app->shell().on_ui_thread()}, sender);
    };
    d.profile = [this](const platform::AppHandle& app, const base::Url& url, const shell::HookSender& sender) {
      return record({"profile", "", url.href, app->shell().on_ui_thread()}, sender);
    };
    return d;
  }

  std::vector<DispatchCall> calls() const {
    std::lock_guard lock(mu_);
    return calls_;
  }
  // The sender of each call, as "origin document".
  std::vector<std::string> senders() const {
    std::lock_guard lock(mu_);
    return senders_;
  }
  std::vector<std::string> hrefs() const {
    std::vector<std::string> out;
    for (const auto& c : calls()) out.push_back(c.href);
    return out;
  }

 private:
  bool record(DispatchCall call, const shell::HookSender& sender) {
    std::lock_guard lock(mu_);
    calls_.push_back(std::move(call));
    senders_.push_back(sender.origin + " " + sender.document);
    return answer;
  }
  mutable std::mutex mu_;
  std::vector<DispatchCall> calls_;
  std::vector<std::string> senders_;
};

}  // namespace zorvel::testing
