/*
 * Brings the desktop client from a bare application handle to a running event loop and back down
 * again. The outer app_main creates the application and passes it to the inner one, which
 * registers the shared states, builds the configuration on a separate thread and then enters the
 * loop with setup_main_window as its set-up step. That step reads the states registered before it,
 * so registration has to come first. Callbacks left with the shell hold the application weakly,
 * while the talks worker holds it strongly until it is joined after the loop.
 */
#include "shell/startup.h"

#include <pthread.h>

#include <exception>
#include <optional>

#include "base/embedded.h"
#include "base/fatal.h"
#include "base/fs.h"
#include "base/log.h"
#include "base/url.h"
#include "shell/bridge.h"
#include "shell/labels.h"
#include "shell/tabs.h"
#include "stores/attach_store.h"
#include "talks/talks_state.h"
#include "talks/talks_sync.h"

ZORVEL_EMBEDDED(zorvel_tab_shell_js)
#ifdef ZORVEL_HAS_ICON_16_PNG
ZORVEL_EMBEDDED(zorvel_icon_16_png)
ZORVEL_EMBEDDED(zorvel_icon_32_png)
ZORVEL_EMBEDDED(zorvel_icon_48_png)
ZORVEL_EMBEDDED(zorvel_icon_64_png)
ZORVEL_EMBEDDED(zorvel_icon_128_png)
ZORVEL_EMBEDDED(zorvel_icon_256_png)
#endif

namespace zorvel::shell {

// The window-event handler of the main window (window_events.h).
void on_main_window_event(const platform::AppHandle& app, const std::string& window_label,
                          platform::WindowEvent& event);

using platform::App;
using platform::AppHandle;

namespace {

constexpr platform::Rgba kBackground{0xF5, 0xF5, 0xF7, 255};  // #F5F5F7, opaque

// The configuration build, handed to its thread and back.
struct ConfigJob {
  // Borrowed from the caller of build_config_on_thread, which joins the thread before it returns,
  // so the pointer outlives its use.
  const std::function<Result<AppConfig>()>* build = nullptr;
  // Written by the job thread and read only after pthread_join, which orders the two accesses
  // without a lock.
  std::optional<Result<AppConfig>> result;
};

// The thread name is 15 characters long, the most Linux accepts besides the terminating NUL; a
// longer one would not be set.
void* run_config_job(void* arg) {
  pthread_setname_np(pthread_self(), "gen-app-context");
  auto* job = static_cast<ConfigJob*>(arg);
  // An exception that left a thread's start routine would end the process, so each one becomes a
  // failed result. An empty `build` function ends up here too, as std::bad_function_call.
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
  // The thread is created only if the stack size was accepted. The attributes can be destroyed
  // right afterwards in either case, since a created thread no longer depends on them.
  const bool started = pthread_attr_setstacksize(&attr, kConfigThreadStack) == 0 &&
                       pthread_create(&thread, &attr, run_config_job, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) base::fatal("unable to create thread with 8MiB stack");
  // `job` lives on this stack frame and the thread writes into it, so this function must not
  // return before the join.
  pthread_join(thread, nullptr);
  if (!job.result) return fail("no result");
  return std::move(*job.result);
}

std::vector<platform::InitScript> main_init_scripts(const base::Env& env) {
  std::vector<platform::InitScript> scripts;
  // The flag comes first, so it is set before the tab-shell script runs in every page.
  if (env.present("ZORVEL_NO_FONT")) scripts.push_back({std::string(kNoFontScript), "", false});
  scripts.push_back({std::string(tab_shell_script()), "", false});
  return scripts;
}

}  // namespace

std::vector<std::string> window_icons() {
#ifdef ZORVEL_HAS_ICON_16_PNG
  std::vector<std::string> icons;
  for (std::string_view png : {zorvel_icon_16_png_view(), zorvel_icon_32_png_view(), zorvel_icon_48_png_view(),
                               zorvel_icon_64_png_view(), zorvel_icon_128_png_view(), zorvel_icon_256_png_view()}) {
    icons.emplace_back(png);
  }
  return icons;
#else
  return {};
#endif
}

std::string browser_args(const base::Env& env) {
  std::string args(kBrowserArgs);
  base::EnvValue extra = env.read("ZORVEL_WV2_DIAG_ARGS");
  if (extra.is_set()) args.append(" ").append(extra.value);
  return args;
}

std::string_view tab_shell_script() { return zorvel_tab_shell_js_view(); }

// The order matters: the start URL is checked and the data directory tidied before a page exists,
// and the worker starts last, so a failed window build returns with no talks loop running.
Result<void> setup_main_window(const AppHandle& app) {
  const base::Env& env = app->env();
  base::EnvValue main_url = env.read("ZORVEL_MAIN_URL");
  // ZORVEL_MAIN_URL changes only the page the window opens on; the registered Origins keep their
  // service address.
  std::string start_url = main_url.is_set() ? main_url.value : app->state<Origins>().service;
  if (Result<base::Url> parsed = base::parse_url(start_url); !parsed) {
    base::fatal("the start URL is not a URL: " + parsed.error());
  }
  // What a run that ended abruptly left half done in the data directory is tidied before any page can
  // ask for the stores.
  if (auto dir = base::data_dir(env)) stores::tidy_after_abrupt_end(*dir);

  // The application owns the shell that receives these handlers, so a strong handle in them would
  // form a cycle and keep both alive.
  std::weak_ptr<App> weak = app;
  platform::WindowSpec window;
  window.label = kMainLabel;
  window.title = "";
  window.inner_size = {1280, 840};
  window.min_inner_size = platform::LogicalSize{960, 640};
  window.decorations = false;
  window.background = kBackground;
  window.centred = true;
  window.icons = window_icons();
  window.webview.label = kMainLabel;
  window.webview.url = start_url;
  window.webview.browser_args = browser_args(env);
  window.webview.init_scripts = main_init_scripts(env);
  window.webview.background = kBackground;
  window.webview.handlers.on_navigation = [weak](const std::string& url, const platform::NavigationSender& sender) {
    AppHandle live = weak.lock();
    return live ? on_main_navigation(live, url, sender) : true;
  };
  window.webview.handlers.on_new_window = [weak](const std::string& url) {
    if (AppHandle live = weak.lock()) on_main_new_window(live, url);
  };
  if (Result<void> built = app->shell().build_window(window); !built) return built;

  if (app->shell().has_webview(kMainLabel)) install_frame_hook(app, kMainLabel, HookVariant::Main);

  // The fingerprint is loaded before the lock is taken, so the mutex covers only the move, and it
  // is in place before the talks loop starts.
  auto& talks_state = app->state<talks::TalksFetch>();
  {
    std::string fingerprint = talks::load_talks_fingerprint(app);
    std::lock_guard lock(talks_state.fingerprint_mu);
    talks_state.fingerprint = std::move(fingerprint);
  }
  app->workers().set_limit(kTalksWorkerKind, 1);
  app->workers().set_limit(talks::kLoginRetryWorkerKind, talks::kLoginRetryWorkerLimit);
  // The closure keeps a strong handle to the application for as long as the loop runs, which is
  // why app_main joins the workers before the last handle is dropped.
  if (Result<void> started = app->workers().spawn(kTalksWorkerKind, "talks-sync", [app] { talks::talks_sync_loop(app); });
      !started) {
    base::fatal("failed to spawn thread");
  }
  return {};
}

int app_main(const AppHandle& app, const StartupOptions& options) {
  app->register_state(std::make_shared<Tabs>(options.origins.service, app->clock().monotonic_now()));
  app->register_state(std::make_shared<talks::TalksFetch>());
  app->register_state(options.origins);
  app->register_state(options.dispatchers);

  platform::Shell& shell = app->shell();
  shell.register_uri_scheme("zvfont", serve_font);
  std::weak_ptr<App> weak = app;
  shell.set_window_event_handler([weak](const std::string& label, platform::WindowEvent& event) {
    if (AppHandle live = weak.lock()) on_main_window_event(live, label, event);
  });

  // Runs before the event loop, so a failed build returns the exit code without any window having
  // been created.
  Result<AppConfig> config = build_config_on_thread(options.build_config);
  if (!config) {
    base::print_error_line("[desktop] the generated application context failed during its creation: " +
                           config.error());
    return base::kFatalExitCode;
  }
  app->register_state(std::move(*config));

  Result<int> code = shell.run([app] { return setup_main_window(app); });
  // The loop has ended: no worker may outlive it.
  app->workers().stop_and_join();
  // Checked only after the join, so even a failed loop has its workers stopped before the fatal
  // exit.
  if (!code) base::fatal("error while running zorvel desktop: " + code.error());
  return *code;
}

// Passes no options, so the inner overload runs with the default StartupOptions. The exit code is
// kept in a local because the application is destroyed before the return.
int app_main(std::unique_ptr<platform::Shell> shell, base::Clock& clock, const base::Env& env) {
  auto app = std::make_shared<App>(std::move(shell), clock, env);
  int code = app_main(app);
  // Every worker is joined and the queue no longer runs: this is the last handle, so the shell (its
  // windows and web views included) goes here, on the UI thread.
  app.reset();
  return code;
}

}  // namespace zorvel::shell
