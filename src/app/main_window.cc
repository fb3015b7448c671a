#include "app/main_window.h"

#include <chrono>
#include <memory>
#include <thread>

#include "app/handover.h"
#include "base/embedded.h"
#include "base/fatal.h"
#include "base/fs.h"
#include "base/log.h"
#include "base/url.h"
#include "fill/ai_plan.h"
#include "shell/bridge.h"
#include "shell/browser_args.h"
#include "shell/labels.h"
#include "shell/origins.h"
#include "shell/person_asks.h"
#include "shell/tabs.h"
#include "stores/attach_store.h"
#include "talks/talks_state.h"
#include "talks/talks_sync.h"

ZORVEL_EMBEDDED(zorvel_tab_shell_js)
ZORVEL_EMBEDDED(zorvel_icon_16_png)
ZORVEL_EMBEDDED(zorvel_icon_32_png)
ZORVEL_EMBEDDED(zorvel_icon_48_png)
ZORVEL_EMBEDDED(zorvel_icon_64_png)
ZORVEL_EMBEDDED(zorvel_icon_128_png)
ZORVEL_EMBEDDED(zorvel_icon_256_png)

namespace zorvel::app {

using platform::App;
using platform::AppHandle;
using shell::kMainLabel;

namespace {

constexpr platform::Rgba kBackground{0xF5, 0xF5, 0xF7, 255};  // #F5F5F7, opaque

std::vector<platform::InitScript> main_init_scripts(const base::Env& env) {
  std::vector<platform::InitScript> scripts;
  // The flag comes first, so it is set before the tab-shell script runs in every page.
  if (env.present("ZORVEL_NO_FONT")) scripts.push_back({std::string(kNoFontScript), "", false});
  scripts.push_back({std::string(tab_shell_script()), "", false});
  return scripts;
}

enum class Ownership { Owned, HandedOver, HeldByAnother, Unknown };

// How long a second client waits for the data folder while its holder does not bring its window to
// the front: a client whose window was just closed keeps the folder until it exits 1.5 s later, and
// one that is still starting may not listen yet.
constexpr auto kOwnerWait = std::chrono::seconds(4);
constexpr auto kOwnerPoll = std::chrono::milliseconds(50);

// One client owns the data folder at a time: an exclusive lock on "client.lock" in it, held for as
// long as the application lives. A second client (the icon started twice) must not run the start-up
// tidy, which would remove the first one's upload in progress or a file it is committing, nor write
// the stores beside it: it asks the holder to bring its window to the front (handover.h) and leaves
// the folder to it. Only while the holder is closing (or not answering) does it wait for the folder.
// A folder that cannot be locked at all (created, opened) is used without the tidy.
Ownership own_data_folder(const AppHandle& app, const std::filesystem::path& dir) {
  if (auto made = base::create_dir_all(dir); !made) {
    base::print_error_line("[desktop] the data folder cannot be made (" + base::escape_for_log(made.error()) +
                           "); start-up tidy skipped");
    return Ownership::Unknown;
  }
  const auto give_up = std::chrono::steady_clock::now() + kOwnerWait;
  for (;;) {
    auto taken = base::FolderLock::try_take(dir, kDataFolderLock);
    if (!taken) {
      base::print_error_line("[desktop] the data folder cannot be locked (" + base::escape_for_log(taken.error()) +
                             "); start-up tidy skipped");
      return Ownership::Unknown;
    }
    if (*taken) {
      app->register_state(std::shared_ptr<base::FolderLock>(std::move(*taken)));
      return Ownership::Owned;
    }
    if (ask_holder_to_show(dir) == Handover::Shown) return Ownership::HandedOver;
    if (std::chrono::steady_clock::now() >= give_up) return Ownership::HeldByAnother;
    std::this_thread::sleep_for(kOwnerPoll);
  }
}

}  // namespace

std::vector<std::string> window_icons() {
  std::vector<std::string> icons;
  for (std::string_view png : {zorvel_icon_16_png_view(), zorvel_icon_32_png_view(), zorvel_icon_48_png_view(),
                               zorvel_icon_64_png_view(), zorvel_icon_128_png_view(), zorvel_icon_256_png_view()}) {
    icons.emplace_back(png);
  }
  return icons;
}

std::string_view tab_shell_script() { return zorvel_tab_shell_js_view(); }

Result<void> setup_main_window(const AppHandle& app) {
  const base::Env& env = app->env();
  base::EnvValue main_url = env.read("ZORVEL_MAIN_URL");
  std::string start_url = main_url.is_set() ? main_url.value : app->state<shell::Origins>().service;
  if (Result<base::Url> parsed = base::parse_url(start_url); !parsed) {
    base::fatal("the start URL is not a URL: " + parsed.error());
  }
  if (auto dir = base::data_dir(env)) {
    switch (own_data_folder(app, *dir)) {
      case Ownership::Owned:
        // What a run that ended abruptly left half done in the data directory is tidied before any
        // page can ask for the stores.
        stores::tidy_after_abrupt_end(*dir);
        fill::tidy_plan_cache(*dir);
        talks::tidy_talks_fetch(*dir);
        if (auto listening = start_handover_listener(app, *dir); !listening) {
          base::print_error_line("[desktop] a second start cannot hand over to this client: " +
                                 base::escape_for_log(listening.error()));
        }
        break;
      case Ownership::HandedOver:
        base::print_error_line("[desktop] another client is running on the data folder " +
                               base::escape_for_log(dir->string()) +
                               "; its window is brought to the front and this one exits");
        app->shell().exit_app(0);
        return {};
      case Ownership::HeldByAnother:
        base::print_error_line("[desktop] another client is running on the data folder " +
                               base::escape_for_log(dir->string()) + "; this one leaves it to that one and exits");
        app->shell().exit_app(0);
        return {};
      case Ownership::Unknown: break;
    }
  }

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
  window.webview.browser_args = shell::browser_args(env);
  window.webview.init_scripts = main_init_scripts(env);
  window.webview.background = kBackground;
  window.webview.handlers.on_navigation = [weak](const std::string& url, const platform::NavigationSender& sender) {
    AppHandle live = weak.lock();
    return live ? shell::on_main_navigation(live, url, sender) : true;
  };
  window.webview.handlers.on_new_window = [weak](const std::string& url) {
    if (AppHandle live = weak.lock()) shell::on_main_new_window(live, url);
  };
  shell::add_person_handlers(app, kMainLabel, window.webview.handlers);
  if (Result<void> built = app->shell().build_window(window); !built) return built;

  if (app->shell().has_webview(kMainLabel)) shell::install_frame_hook(app, kMainLabel, shell::HookVariant::Main);

  talks::start_talks_sync(app);
  return {};
}

}  // namespace zorvel::app
