#pragma once
// What every backend of platform::Shell promises the client about threads and order, written once
// and run on each backend: the fake in the unit layer (tests/unit/shell_contract_test.cc), the gtk
// backend under Xvfb (tests/gtk/shell_contract_test.cc). A backend's test provides a Harness; each
// check below runs against it.
//
// Bodies run on a thread of the harness's choosing (the fake: the UI thread; gtk: a driver thread),
// so they reach UI-only methods only inside on_ui().
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell.h"

namespace zorvel::testing::contract {

using namespace std::chrono_literals;

class Harness {
 public:
  virtual ~Harness() = default;
  virtual platform::Shell& shell() = 0;
  // Runs `fn` on the UI thread, from the queue, and waits for it.
  virtual void on_ui(const std::function<void()>& fn) = 0;
  // Lets the UI queue (and timers) run until `done` holds; false when it never does.
  virtual bool settle(const std::function<bool()>& done) = 0;
  // A page every web view can show (its title starts empty).
  virtual std::string blank_url() = 0;
  // A script that, once it has run in a web view, counts as mark `n` of that view.
  virtual std::string mark_script(int n) = 0;
  // The marks that have arrived in web view `label` so far, in order.
  virtual std::vector<int> marks(const std::string& label) = 0;
  // The page shown in `label` navigates its own top level to `url`.
  virtual void page_navigates(const std::string& label, const std::string& url) = 0;
  // True while the backend's own event for a page navigation is being handled (where it can tell).
  virtual bool inside_event() const = 0;
  // Handlers of web view `label` as the harness needs them (it may record titles), around `base`.
  virtual platform::WebViewHandlers handlers(const std::string& label, platform::WebViewHandlers base) = 0;

  // Waits until the web views' first pages have loaded (scripts asked for earlier may meet the empty
  // document a view starts with).
  virtual void views_ready(const std::vector<std::string>& labels) {}

  // Runs `fn` on a thread of its own and waits for it to end.
  void on_worker(const std::function<void()>& fn) { std::thread(fn).join(); }

  // Window "main" with its web view "main", and a child web view for each of `children`.
  void open_views(const std::vector<std::string>& children = {}, platform::WebViewHandlers child_handlers = {}) {
    on_ui([&] {
      platform::WindowSpec spec;
      spec.label = "main";
      spec.title = "zorvel-gtk-test";
      spec.inner_size = {800, 600};
      spec.webview.label = "main";
      spec.webview.url = blank_url();
      spec.webview.handlers = handlers("main", {});
      ASSERT_TRUE(shell().build_window(spec));
      for (const auto& label : children) {
        platform::WebViewSpec child;
        child.label = label;
        child.url = blank_url();
        child.handlers = handlers(label, child_handlers);
        ASSERT_TRUE(shell().add_child_webview("main", child, {0, 42}, {400, 300}));
      }
    });
    std::vector<std::string> labels{"main"};
    labels.insert(labels.end(), children.begin(), children.end());
    views_ready(labels);
  }
};

// A list that tasks on any thread append to.
class Seen {
 public:
  void add(std::string value) {
    std::lock_guard lock(mu_);
    values_.push_back(std::move(value));
  }
  std::vector<std::string> values() const {
    std::lock_guard lock(mu_);
    return values_;
  }
  size_t size() const { return values().size(); }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> values_;
};

// post() and post_after(): run on the UI thread, in order, never inline, from any thread.
inline void posts_run_in_order_and_never_inline(Harness& h) {
  Seen seen;
  auto note = [&](std::string what) {
    return [&, what] { seen.add(what + (h.shell().on_ui_thread() ? "" : " (off the UI thread)")); };
  };
  h.on_worker([&] {
    EXPECT_FALSE(h.shell().on_ui_thread());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.shell().post(note("worker-" + std::to_string(i))));
  });
  h.on_ui([&] {
    EXPECT_TRUE(h.shell().on_ui_thread());
    EXPECT_TRUE(h.shell().post(note("ui-a")));
    EXPECT_TRUE(h.shell().post_after(0ms, note("ui-b")));
    EXPECT_TRUE(h.shell().post_after(50ms, note("timer-late")));
    EXPECT_TRUE(h.shell().post_after(20ms, note("timer-early")));
    EXPECT_FALSE(h.shell().post({})) << "no task: refused";
  });
  // The tasks posted inside the UI task did not run inside it; the worker's ran before them.
  ASSERT_TRUE(h.settle([&] { return seen.size() == 7; })) << seen.size();
  EXPECT_EQ(seen.values(), (std::vector<std::string>{"worker-0", "worker-1", "worker-2", "ui-a", "ui-b", "timer-early",
                                                     "timer-late"}));
  std::atomic<bool> ran{false};
  h.on_ui([&] {
    h.shell().post([&] { ran = true; });
    EXPECT_FALSE(ran.load()) << "post ran inline";
  });
  EXPECT_TRUE(h.settle([&] { return ran.load(); }));
}

// evaluate_script() from the UI thread and from workers: the scripts arrive in the order asked.
inline void scripts_from_any_thread_arrive_in_request_order(Harness& h) {
  h.open_views();
  auto eval = [&](int n) { EXPECT_TRUE(h.shell().evaluate_script("main", h.mark_script(n), "")) << n; };
  h.on_ui([&] { eval(1); });
  h.on_worker([&] {
    eval(2);
    eval(3);
  });
  h.on_ui([&] { eval(4); });
  h.on_worker([&] { eval(5); });
  h.on_ui([&] {
    // Asked from a worker while the UI thread is busy, then from the UI thread itself.
    std::thread([&] { eval(6); }).join();
    eval(7);
  });
  const std::vector<int> expected{1, 2, 3, 4, 5, 6, 7};
  EXPECT_TRUE(h.settle([&] { return h.marks("main").size() >= expected.size(); }));
  EXPECT_EQ(h.marks("main"), expected);
}

// A web view that is closed drops the scripts still on their way to it; asking for an unknown web
// view is refused on the UI thread, and from a worker accepted and dropped.
inline void closed_views_drop_scripts(Harness& h) {
  h.open_views({"web-1"});
  h.on_ui([&] {
    // Asked from a worker while the UI thread is busy; the view closes before the script gets there.
    std::thread([&] { EXPECT_TRUE(h.shell().evaluate_script("web-1", h.mark_script(1), "")); }).join();
    ASSERT_TRUE(h.shell().close_webview("web-1"));
    EXPECT_FALSE(h.shell().evaluate_script("web-1", h.mark_script(2), "")) << "closed: refused on the UI thread";
    EXPECT_FALSE(h.shell().evaluate_script("nowhere", h.mark_script(3), ""));
  });
  h.on_worker([&] {
    EXPECT_TRUE(h.shell().evaluate_script("web-1", h.mark_script(4), "")) << "from a worker: accepted, dropped";
    EXPECT_TRUE(h.shell().evaluate_script("nowhere", h.mark_script(5), ""));
  });
  // A script to a view that is still there, after all of those, shows that the queue has run.
  h.on_ui([&] { EXPECT_TRUE(h.shell().evaluate_script("main", h.mark_script(9), "")); });
  EXPECT_TRUE(h.settle([&] { return !h.marks("main").empty(); }));
  EXPECT_EQ(h.marks("main"), std::vector<int>{9});
  EXPECT_TRUE(h.marks("web-1").empty());
  EXPECT_TRUE(h.marks("nowhere").empty());
}

// A top-level navigation to a hook path is answered from the queue, after the backend's event has
// returned, so the handler may act on its own web view (here: close it). The answer still carries the
// sender taken when the engine asked: the document the view had committed then.
inline void hook_navigations_are_answered_after_the_event(Harness& h) {
  std::atomic<int> asked{0};
  std::atomic<bool> inside{false};
  std::atomic<bool> on_ui{false};
  std::string sender_document;  // written on the UI thread, read after settle()
  platform::WebViewHandlers tab;
  tab.on_navigation = [&](const std::string& url, const platform::NavigationSender& sender) {
    if (url.find("/__desktop_hook__") == std::string::npos) return true;
    inside = h.inside_event();
    on_ui = h.shell().on_ui_thread();
    sender_document = sender.document;
    if (h.shell().close_webview("web-2")) h.shell().forget_webview("web-2");
    ++asked;
    return false;
  };
  h.open_views({"web-2"}, tab);
  h.on_ui([&] { h.page_navigates("web-2", "http://127.0.0.1:58591/__desktop_hook__?action=win-close"); });
  ASSERT_TRUE(h.settle([&] { return asked.load() == 1; }));
  EXPECT_FALSE(inside.load()) << "answered inside the navigation event";
  EXPECT_TRUE(on_ui.load());
  EXPECT_EQ(sender_document, h.blank_url());
  bool gone = false;
  h.on_ui([&] { gone = !h.shell().has_webview("web-2"); });
  EXPECT_TRUE(gone);
}

// webview_cookies() answers on the UI thread, never inline, for a known web view or not.
inline void cookies_arrive_on_the_ui_thread(Harness& h) {
  h.open_views();
  Seen seen;
  h.on_ui([&] {
    for (const char* label : {"main", "nowhere"}) {
      std::string name = label;
      h.shell().webview_cookies(label, "http://127.0.0.1:58591/", [&, name](Result<std::vector<platform::Cookie>> got) {
        seen.add(name + (got ? " ok" : " error") + (h.shell().on_ui_thread() ? "" : " (off the UI thread)"));
      });
    }
    EXPECT_EQ(seen.size(), 0u) << "answered inline";
  });
  ASSERT_TRUE(h.settle([&] { return seen.size() == 2; }));
  auto values = seen.values();
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"main ok", "nowhere error"}));
}

// Every check, by name, for the backends' test files.
struct Check {
  const char* name;
  void (*run)(Harness&);
};
inline const std::vector<Check>& checks() {
  static const std::vector<Check> all{
      {"PostsRunInOrderAndNeverInline", posts_run_in_order_and_never_inline},
      {"ScriptsFromAnyThreadArriveInRequestOrder", scripts_from_any_thread_arrive_in_request_order},
      {"ClosedViewsDropScripts", closed_views_drop_scripts},
      {"HookNavigationsAreAnsweredAfterTheEvent", hook_navigations_are_answered_after_the_event},
      {"CookiesArriveOnTheUiThread", cookies_arrive_on_the_ui_thread},
  };
  return all;
}

}  // namespace zorvel::testing::contract
