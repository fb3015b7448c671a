#pragma once
// A client on the fake backend for the fill's native side: TabsWorld with a private data folder,
// employer tabs opened through the tab manager, and the fill world's scripts, tokens and hook
// requests as the bundle would send them.
#include <regex>
#include <string>
#include <vector>

#include "base/url.h"
#include "fill/fill_injection.h"
#include "shell/hook_token.h"
#include "shell/dispatch.h"
#include "shell/tabs.h"
#include "support/data_dir.h"
#include "support/tabs_world.h"

namespace zorvel::testing {

inline const std::string kFillWorld(shell::kFillScriptWorld);

struct FillWorld {
  explicit FillWorld(const std::string& service = kService) : w(dir.env(), service) {}

  TempDataDir dir;
  TabsWorld w;

  // Opens `url` as an employer tab and makes it the active one; its label.
  std::string open_tab(const std::string& url) {
    shell::open_tab(w.app, url);
    return w.order().back();
  }

  // Scripts evaluated in the fill world of `label`, in order.
  std::vector<std::string> world_scripts(const std::string& label) const {
    std::vector<std::string> out;
    for (const auto& e : w.fake->evaluations()) {
      if (e.label == label && e.world == kFillWorld) out.push_back(e.script);
    }
    return out;
  }

  // An injection into `label` and the token it handed the fill world.
  std::string inject(const std::string& label) {
    fill::inject_fill_bundle(w.app, label);
    const auto scripts = world_scripts(label);
    std::smatch m;
    static const std::regex token_re("^window\\.__zorvelHookToken=\"([0-9a-f]{32})\";");
    if (scripts.empty() || !std::regex_search(scripts.back(), m, token_re)) return "";
    return m[1];
  }

  // A hook of the bundle in `label`: `query` after "?", the token and `fragment` after "#".
  bool hook(const std::string& label, const std::string& query, const std::string& token,
            const std::optional<std::string>& fragment = std::nullopt) {
    const std::string page = w.fake->webview(label)->current_url;
    const auto origin = base::parse_url(page)->origin();
    std::string url = origin + "/__desktop_hook__?" + query;
    if (!token.empty())
      url += "#zt=" + token + (fragment ? "&" + *fragment : "");
    else if (fragment)
      url += "#" + *fragment;
    // Sent by the tab's own document (its fill world runs in it).
    return shell::dispatch_tab_hook(w.app, label, *base::parse_url(url), shell::hook_sender({page, page}));
  }

  // Runs posted UI tasks until `label`'s fill world has received `n` scripts that start with
  // `prefix`; those scripts.
  std::vector<std::string> wait_callbacks(const std::string& label, const std::string& prefix, size_t n) {
    auto matching = [&] {
      std::vector<std::string> out;
      for (const auto& s : world_scripts(label)) {
        if (s.rfind(prefix, 0) == 0) out.push_back(s);
      }
      return out;
    };
    // The answers come from real worker threads: wait for them in real time, with a bound only a
    // run that hangs reaches (a busy machine runs the workers late; counting rounds would end early
    // whenever tasks are already queued).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (matching().size() < n && std::chrono::steady_clock::now() < deadline) {
      w.fake->wait_for_tasks(1, std::chrono::milliseconds(10));
      w.fake->run_pending();
    }
    return matching();
  }
};

}  // namespace zorvel::testing
