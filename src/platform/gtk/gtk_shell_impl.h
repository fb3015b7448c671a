#pragma once
// The WebKitGTK shell's internals, shared by the files of the backend. Everything here runs on the UI
// thread unless a comment says otherwise.
#include <webkit2/webkit2.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell.h"

namespace zorvel::platform::gtk {

class GtkShell;

// One web view. Its widget is owned by the window's layout; `widget` is null once it is destroyed.
struct View {
  GtkShell* shell = nullptr;
  std::string label;
  std::string window;
  WebKitWebView* widget = nullptr;
  WebViewHandlers handlers;
  std::vector<FrameNavigationHandler> frame_handlers;
  // Hook-path navigations (URIs with their fragments) that the policy handler let through, each with
  // the document the view had committed when it was asked; the extension's reports of cancelled
  // sub-frame loads are matched against them.
  struct PassedHook {
    std::string uri;
    std::string document;
  };
  std::deque<PassedHook> passed_hooks;
  LogicalPosition position;
  LogicalSize size;
  bool fills_window = false;  // the first web view, until it is sized explicitly
  bool zero_size = false;     // sized 0 in some dimension: hidden, reported as 0x0
  bool wanted_visible = true;
  bool load_pending = false;  // a top-level load started and has not committed yet
  // The address of the document the view shows: taken when a load commits, and on same-document
  // changes that keep its origin. WebKit's own "uri" already names the target of a load on its way
  // (after a redirect, or as soon as a back / forward is asked for, before the load starts), while
  // the old document still runs and can send hooks.
  std::string document_uri;
  // The latest navigations a person's gesture started (hooks aside), each until the next load
  // commits, a navigation of its address without a gesture comes, or a download of its address
  // takes it: a download of that very address is the person's.
  struct GestureNavigation {
    std::string uri;
    NavigationSender sender;
    PressId press = 0;  // the person's press it came within (0: none)
  };
  std::deque<GestureNavigation> gestures;
  // The person's presses (gtk_person.cc): how many came, the one that counts for the document now
  // (0: none), and when it last moved (its press or its release), in g_get_monotonic_time's µs.
  PressId presses = 0;
  PressId press = 0;
  gint64 press_at = 0;
  // The notice shown over the view (an event box of its own, stacked above the view), if any.
  GtkWidget* notice = nullptr;
  guint notice_timer = 0;
  std::function<void()> notice_click;
};

struct Window {
  GtkShell* shell = nullptr;
  std::string label;
  GtkWindow* widget = nullptr;
  GtkLayout* layout = nullptr;
  std::vector<std::string> views;  // creation order
  PhysicalSize last_raised{};
  bool raised_once = false;
  bool resize_scheduled = false;
  bool force_resize = false;  // a maximised / full-screen change: raise even when the size is the same
  bool fill_scheduled = false;
  bool fullscreen = false;
  bool placed = false;        // a position was reported; later changes raise Moved
  bool close_queued = false;  // a close_window request waits in the queue
  int x = 0, y = 0;
};

class GtkShell final : public Shell {
 public:
  GtkShell();
  ~GtkShell() override;

  void register_uri_scheme(const std::string& scheme, SchemeHandler handler) override;
  void set_window_event_handler(WindowEventHandler handler) override;
  Result<int> run(std::function<Result<void>()> setup) override;
  void exit_app(int code) override;
  bool post(std::function<void()> task) override;
  bool post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  bool on_ui_thread() const override;

  Result<void> build_window(const WindowSpec& spec) override;
  bool has_window(const std::string& label) const override;
  Result<double> window_scale_factor(const std::string& label) override;
  Result<PhysicalSize> window_inner_size(const std::string& label) override;
  Result<bool> is_window_maximized(const std::string& label) override;
  Result<bool> is_window_fullscreen(const std::string& label) override;
  Result<void> maximize_window(const std::string& label) override;
  Result<void> unmaximize_window(const std::string& label) override;
  Result<void> minimize_window(const std::string& label) override;
  Result<void> set_window_fullscreen(const std::string& label, bool on) override;
  Result<void> start_window_drag(const std::string& label) override;
  Result<void> hide_window(const std::string& label) override;
  Result<void> present_window(const std::string& label) override;
  Result<void> close_window(const std::string& label) override;

  Result<void> add_child_webview(const std::string& window_label, const WebViewSpec& spec, LogicalPosition position,
                                 LogicalSize size) override;
  bool has_webview(const std::string& label) const override;
  std::vector<std::string> window_webviews(const std::string& window_label) const override;
  Result<void> set_webview_position(const std::string& label, LogicalPosition position) override;
  Result<void> set_webview_size(const std::string& label, LogicalSize size) override;
  Result<PhysicalPosition> webview_position(const std::string& label) override;
  Result<PhysicalSize> webview_size(const std::string& label) override;
  Result<void> set_webview_visible(const std::string& label, bool visible) override;
  Result<void> focus_webview(const std::string& label) override;
  Result<void> close_webview(const std::string& label) override;
  void forget_webview(const std::string& label) override;
  Result<std::string> webview_url(const std::string& label) override;
  Result<void> evaluate_script(const std::string& label, const std::string& script, const std::string& world) override;
  Result<void> with_native_webview(const std::string& label, const std::function<void(NativeWebView&)>& fn) override;
  void webview_cookies(const std::string& label, const std::string& url,
                       std::function<void(Result<std::vector<Cookie>>)> done) override;
  Result<void> show_notice(const std::string& label, const Notice& notice) override;
  Result<void> launch_process(const std::string& program, const std::vector<std::string>& args) override;

  // ---- internals used by the signal handlers ----------------------------------------------------
  // Runs `fn` later on the UI thread unless the shell is gone by then. Any thread.
  void defer(std::function<void(GtkShell&)> fn);
  void raise_window_event(const std::string& window, WindowEvent& event);
  Window* find_window(const std::string& label);
  View* find_view(const std::string& label);  // known and not destroyed
  double scale_of(const Window& window) const;
  PhysicalSize physical_inner_size(const Window& window) const;
  void schedule_resized(Window& window, bool force);
  void schedule_fill(Window& window);
  void on_window_destroyed(Window& window);
  // Raises CloseRequested for the window; true when the handler held it back.
  bool raise_close_request(Window& window);
  void on_view_destroyed(View& view);
  // The engine started a download: the handler of its web view decides; without a web view, or
  // without a sink, it is cancelled before it has a destination (gtk_person.cc).
  void on_download_started(WebKitDownload* download);
  void hide_notice(View& view);
  // A print dialog of the client's is open (its own loop runs inside the page's print call).
  bool print_dialog_open = false;
  // False once the shell is gone (for code that runs on after a nested loop).
  std::shared_ptr<bool> alive() const { return alive_; }
  void apply_view_geometry(View& view);
  bool tearing_down() const { return tearing_down_; }
  // Ends the process with a line naming `function` when called off the UI thread.
  void ui_only(const char* function) const;

 private:
  Result<void> create_view(Window& window, const WebViewSpec& spec, bool first, LogicalPosition position,
                           LogicalSize size);
  void destroy_view_widget(View& view);

  WebKitWebContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::atomic<std::thread::id> ui_thread_;
  std::atomic<bool> accepting_{true};
  std::atomic<bool> exit_requested_{false};
  std::atomic<int> exit_code_{0};
  bool tearing_down_ = false;
  WindowEventHandler window_handler_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
  std::map<std::string, std::unique_ptr<View>> views_;
  std::vector<std::unique_ptr<SchemeHandler>> schemes_;
};

}  // namespace zorvel::platform::gtk
