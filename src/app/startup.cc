#include "app/startup.h"

#include <pthread.h>

#include <exception>
#include <optional>

#include "app/main_window.h"
#include "app/wiring.h"
#include "base/fatal.h"
#include "base/log.h"
#include "shell/tabs.h"
#include "shell/window_events.h"
#include "talks/talks_state.h"

namespace zorvel::app {

using platform::App;
using platform::AppHandle;
using shell::AppConfig;

namespace {

// The configuration build, handed to its thread and back.
struct ConfigJob {
  const std::function<Result<AppConfig>()>* build = nullptr;
  std::optional<Result<AppConfig>> result;
};

void* run_config_job(void* arg) {
  pthread_setname_np(pthread_self(), "gen-app-context");
  auto* job = static_cast<ConfigJob*>(arg);
  try {
    job->result = (*job->build)();
  } catch (const std::exception& e) {
    job->result = fail(e.what());
  } catch (...) {
    job->result = fail("unknown failure");
  }
  return nullptr;
}

// Builds the configuration on a thread of its own with an 8 MiB stack and waits for it.
Result<AppConfig> build_config_on_thread(const std::function<Result<AppConfig>()>& build) {
  ConfigJob job{&build, std::nullopt};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) base::fatal("unable to create thread with 8MiB stack");
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, kConfigThreadStack) == 0 &&
                       pthread_create(&thread, &attr, run_config_job, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) base::fatal("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!job.result) return fail("no result");
  return std::move(*job.result);
}

}  // namespace

int app_main(const AppHandle& app, const StartupOptions& options) {
  app->register_state(std::make_shared<shell::Tabs>(options.origins.service, app->clock().monotonic_now()));
  app->register_state(std::make_shared<talks::TalksFetch>());
  app->register_state(options.origins);
  app->register_state(options.dispatchers);
  wire(app);

  platform::Shell& ui = app->shell();
  ui.register_uri_scheme("zvfont", shell::serve_font);
  std::weak_ptr<App> weak = app;
  ui.set_window_event_handler([weak](const std::string& label, platform::WindowEvent& event) {
    if (AppHandle live = weak.lock()) shell::on_main_window_event(live, label, event);
  });

  Result<AppConfig> config = build_config_on_thread(options.build_config);
  if (!config) {
    base::print_error_line("[desktop] the generated application context failed during its creation: " + config.error());
    return base::kFatalExitCode;
  }
  app->register_state(std::move(*config));

  Result<int> code = ui.run([app] { return setup_main_window(app); });
  // The loop has ended: no worker may outlive it.
  app->workers().stop_and_join();
  if (!code) base::fatal("error while running zorvel desktop: " + code.error());
  return *code;
}

int app_main(std::unique_ptr<platform::Shell> shell, base::Clock& clock, const base::Env& env) {
  auto app = std::make_shared<App>(std::move(shell), clock, env);
  int code = app_main(app);
  // Every worker is joined and the queue no longer runs: this is the last handle, so the shell (its
  // windows and web views included) goes here, on the UI thread.
  app.reset();
  return code;
}

}  // namespace zorvel::app
