#pragma once
// The web-view shell: every platform operation the client's own code calls, behind one interface.
// Backends: gtk/ (GTK 3 + WebKitGTK 4.1, the real one) and fake/ (records calls, raises events, runs
// the UI queue and clocks by hand, for unit tests). Nothing above this layer includes a GTK or WebKit
// header.
//
// Threads: unless a method says otherwise it must be called on the UI thread (the thread that runs
// the event loop). post(), post_after() and evaluate_script() may be called from any thread.
//
// Delays that are UI work (a delayed exit, a delayed script) are timers: post_after(1500ms, task)
// instead of a thread that sleeps. Work that blocks (HTTP, files) runs on a worker
// (platform/workers.h), which hands its results back with post() or evaluate_script().
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace zorvel::platform {

struct LogicalPosition {
  double x = 0, y = 0;
};
struct LogicalSize {
  double width = 0, height = 0;
};
struct PhysicalPosition {
  int32_t x = 0, y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};
struct PhysicalSize {
  uint32_t width = 0, height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A script added to every document of a web view at document start, before the page's scripts.
// `world` names the script world it runs in: "" is the page's own world; any other name is an
// isolated world whose globals the page cannot see (the fill bundle's).
struct InitScript {
  std::string source;
  std::string world;
  bool all_frames = false;  // false: top-level document only
};

// Who asked for a navigation, as the engine knew it at the moment it asked, before anything was
// queued. Later facts (the address the web view shows when a queued decision runs) may belong to
// another document by then.
//   referrer: the Referer of the navigation's request, which names the document that started it
//     (for an iframe, the document that set the iframe's address, not the top document of the view).
//     A page can drop it but cannot make it name another origin. "" when the request carried none.
//   document: the address of the document the web view had committed at that moment.
struct NavigationSender {
  std::string referrer;
  std::string document;
};

// A press of the person's in one web view: a real button or key press that the window system gave
// it (no page script can make one), numbered from 1 in each web view; 0 is none. The shell counts a
// press for the document the web view showed when it came, and for kPressActivation after it (after
// the button's release): the page's transient activation, as the engine gives a click or key. A new
// document, or a later press, ends it.
using PressId = uint64_t;
inline constexpr std::chrono::milliseconds kPressActivation{5000};

// A download the engine is about to start in a web view.
//   press: the person's press within which the navigation that led to it was asked for, when it
//     asked for this very address (0: a page's script on its own, or another address);
//   sender: that navigation's sender (empty when there was none).
struct DownloadRequest {
  std::string url;
  PressId press = 0;
  NavigationSender sender;
};

// Takes one download that a handler accepted. The engine writes the file itself, with the web view's
// session, to the path destination() gives; the shell then reports how it ended, once: finished()
// when the whole file is there, failed() otherwise (cancelled, refused destination, network or disk
// failure). UI thread.
class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  // Where the engine is to write, given the name the engine suggests (from the response or the page:
  // never trusted as a path). An error cancels the download.
  virtual Result<std::string> destination(const std::string& suggested_name) = 0;
  virtual void finished() = 0;
  virtual void failed(const std::string& why) = 0;
};

// A short notice over a web view's lower edge, drawn by the shell itself (the page can neither read
// nor change it). It goes after `shown`, when another notice takes its place, or when its web view is
// hidden, moved or resized. A click on it (the person's own: no page can click it) runs on_click, when there is one, and
// takes it away.
struct Notice {
  std::string text;
  std::chrono::milliseconds shown{8000};
  std::function<void()> on_click;
};

// Handlers a web view is built with. Each runs on the UI thread.
//
// on_navigation: asked before a navigation starts; true lets it proceed, false cancels it. The gtk
//   backend cannot tell a top-level navigation from a sub-frame one at this point and asks for both,
//   so an answer of true must never come with a side effect. Hook-path navigations are answered from
//   the UI queue, after the web view's own event has returned; `sender` is still the one taken when
//   the engine asked.
// on_load_started: a top-level load of the web view has started (main frame only), with its URL.
// on_new_window: the page asked for a new window (target=_blank, window.open); the URL as text. The
//   shell never opens a native window: the handler may act on the URL, the request is always denied.
// on_title_changed: the document title was reported (changed or not), with the new title.
// on_download: the engine is about to save what the web view was given as a file (a link with a
//   download attribute, a response it does not show, an attachment, a data: or blob: address). The
//   handler answers with the sink that takes the file, or none: the download is cancelled before it
//   has a destination and nothing is written.
// on_print: the page called print(); `press` is the person's press it came within (0: none). True
//   shows the print dialog. The shell never asks while a print dialog of its own is open (it refuses
//   those itself).
// on_permission_refused: the page asked for a permission (pointer lock, wake lock, geolocation,
//   notifications, media, clipboard ...); the shell has denied it, as it denies every one. `kind`
//   names it.
struct WebViewHandlers {
  std::function<bool(const std::string& url, const NavigationSender& sender)> on_navigation;
  std::function<void(const std::string& url)> on_load_started;
  std::function<void(const std::string& url)> on_new_window;
  std::function<void(const std::string& title)> on_title_changed;
  std::function<std::shared_ptr<DownloadSink>(const DownloadRequest& request)> on_download;
  std::function<bool(PressId press)> on_print;
  std::function<void(const std::string& kind)> on_permission_refused;
};

// Every member but the label has its default, so a spec may name only what it sets.
struct WebViewSpec {
  std::string label;
  std::string url{};                       // start page
  std::string browser_args{};              // the client's browser-argument text (the gtk backend has no such switches)
  std::vector<InitScript> init_scripts{};  // in this order
  WebViewHandlers handlers{};
  std::optional<Rgba> background{};
  // The shell itself maps the platform's history keys and the mouse's side buttons in this view to
  // back / forward / reload, and keeps them from the page. For engines that never report those keys
  // and buttons to the page as such (WebKitGTK on X11 gives no metaKey for Super and button 0 for the
  // side buttons), so that a page script listening for them cannot see them. The fake backend only
  // records it.
  bool history_shortcuts = false;
};

struct WindowSpec {
  std::string label;
  std::string title;
  LogicalSize inner_size;
  std::optional<LogicalSize> min_inner_size;
  bool decorations = true;
  std::optional<Rgba> background;
  bool centred = false;
  // The window's icon as PNG images of several sizes (the window system picks one); none: no icon.
  std::vector<std::string> icons;
  WebViewSpec webview;  // the window's first web view, filling it; its label is usually the window's
};

// One navigation of a sub-frame whose path is a hook path, as the frame hook sees it. The gtk backend
// has already stopped the load when it raises the event, so cancel() only confirms.
class FrameNavigation {
 public:
  virtual ~FrameNavigation() = default;
  virtual Result<std::string> uri() = 0;
  virtual Result<void> cancel() = 0;
  // Who asked for it, taken when it was asked (see NavigationSender).
  virtual NavigationSender sender() = 0;
};
using FrameNavigationHandler = std::function<void(FrameNavigation&)>;

// The native side of one web view, as far as the page bridge needs it.
class NativeWebView {
 public:
  virtual ~NativeWebView() = default;
  // Registers a handler for sub-frame navigations; it lives as long as the web view.
  virtual Result<void> add_frame_navigation_handler(FrameNavigationHandler handler) = 0;
};

struct Cookie {
  std::string name, value, domain, path;
  bool http_only = false;
  bool secure = false;
};

// A request to a custom URI scheme and the response its handler gives.
struct SchemeRequest {
  std::string uri;
  std::string method;  // may be empty (the gtk backend gives none for some requests)
  std::vector<std::pair<std::string, std::string>> headers;
};
struct SchemeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in order
  std::string body;
};
using SchemeHandler = std::function<SchemeResponse(const SchemeRequest&)>;

enum class WindowEventKind { Resized, Moved, CloseRequested, Focused, Destroyed, ScaleFactorChanged, Other };

// A window event as the window-event handler sees it. For CloseRequested the handler may hold the
// close back with prevent_close(); for Focused, `focused` tells whether focus was gained.
struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
  PhysicalSize size{};                  // Resized
  bool focused = false;                 // Focused
  std::function<void()> prevent_close;  // CloseRequested only
};
using WindowEventHandler = std::function<void(const std::string& window_label, WindowEvent& event)>;

class Shell {
 public:
  virtual ~Shell() = default;

  // ---- application -------------------------------------------------------------------------
  // Registers a custom URI scheme (before run). The scheme is treated as secure, so https pages may
  // load from it.
  virtual void register_uri_scheme(const std::string& scheme, SchemeHandler handler) = 0;
  virtual void set_window_event_handler(WindowEventHandler handler) = 0;
  // Runs the event loop on the calling thread, which becomes the UI thread; `setup` runs once on it
  // first, and a failed setup ends the run with its error. Returns the exit code given to exit_app,
  // or an error when the loop could not run.
  virtual Result<int> run(std::function<Result<void>()> setup) = 0;
  // Asks the event loop to stop; run() then returns `code`. Any thread.
  virtual void exit_app(int code) = 0;
  // Queues a task to the UI thread. Any thread; the task never runs inline, even when posted from the
  // UI thread. False when the loop no longer takes tasks (the task is dropped).
  virtual bool post(std::function<void()> task) = 0;
  // Queues `task` to the UI thread once `delay` has passed; a delay of zero or less queues it at once.
  // Any thread; never inline. Tasks due at the same time run in the order they were posted. False
  // when the loop no longer takes tasks (the task is dropped); a timer still waiting when the loop
  // ends never runs.
  virtual bool post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // True on the UI thread.
  virtual bool on_ui_thread() const = 0;

  // ---- windows -----------------------------------------------------------------------------
  virtual Result<void> build_window(const WindowSpec& spec) = 0;
  virtual bool has_window(const std::string& label) const = 0;
  virtual Result<double> window_scale_factor(const std::string& label) = 0;
  virtual Result<PhysicalSize> window_inner_size(const std::string& label) = 0;
  virtual Result<bool> is_window_maximized(const std::string& label) = 0;
  virtual Result<bool> is_window_fullscreen(const std::string& label) = 0;
  virtual Result<void> maximize_window(const std::string& label) = 0;
  virtual Result<void> unmaximize_window(const std::string& label) = 0;
  virtual Result<void> minimize_window(const std::string& label) = 0;
  virtual Result<void> set_window_fullscreen(const std::string& label, bool on) = 0;
  virtual Result<void> start_window_drag(const std::string& label) = 0;
  virtual Result<void> hide_window(const std::string& label) = 0;
  // Brings the window to the front as a person would find it: un-minimised, shown, raised above the
  // others and given the keyboard focus (the window manager is asked with the current time, so its
  // focus-stealing rule does not hold the request back).
  virtual Result<void> present_window(const std::string& label) = 0;
  // Raises the window's close request (the window-event handler may hold it back) from the UI queue,
  // after the caller has returned. Requests made while one is still queued join it: however many
  // there are, the window sees one close request.
  virtual Result<void> close_window(const std::string& label) = 0;

  // ---- web views -----------------------------------------------------------------------------
  // A child web view of a window at a logical position and size; later children stack above.
  virtual Result<void> add_child_webview(const std::string& window_label, const WebViewSpec& spec,
                                         LogicalPosition position, LogicalSize size) = 0;
  virtual bool has_webview(const std::string& label) const = 0;
  // Labels of the window's web views, in the order they were created.
  virtual std::vector<std::string> window_webviews(const std::string& window_label) const = 0;
  virtual Result<void> set_webview_position(const std::string& label, LogicalPosition position) = 0;
  virtual Result<void> set_webview_size(const std::string& label, LogicalSize size) = 0;
  virtual Result<PhysicalPosition> webview_position(const std::string& label) = 0;
  virtual Result<PhysicalSize> webview_size(const std::string& label) = 0;
  virtual Result<void> set_webview_visible(const std::string& label, bool visible) = 0;
  // Gives the web view the keyboard focus (typing goes to it).
  virtual Result<void> focus_webview(const std::string& label) = 0;
  // Destroys the web view; it stays known by label until forget_webview. Closing a web view that is
  // already destroyed succeeds: it is closed.
  virtual Result<void> close_webview(const std::string& label) = 0;
  virtual void forget_webview(const std::string& label) = 0;
  // The address of the document the web view shows now (its top-level URI), as of the last commit of
  // a document: an address change that is no commit of a new document (a same-document navigation,
  // the target of a load on its way) never gives it another origin.
  virtual Result<std::string> webview_url(const std::string& label) = 0;
  // Queues a script to the web view, in the page world ("") or a named world. Fire and forget; any
  // thread (the shell hops to the UI thread). Dropped when the web view is gone by then.
  virtual Result<void> evaluate_script(const std::string& label, const std::string& script,
                                       const std::string& world = "") = 0;
  // Runs `fn` with the native side of the web view.
  virtual Result<void> with_native_webview(const std::string& label, const std::function<void(NativeWebView&)>& fn) = 0;
  // Cookies of the web view's cookie store that would be sent to `url`. Delivered on the UI thread.
  virtual void webview_cookies(const std::string& label, const std::string& url,
                               std::function<void(Result<std::vector<Cookie>>)> done) = 0;

  // Shows `notice` over web view `label`, in place of the one it shows (if any).
  virtual Result<void> show_notice(const std::string& label, const Notice& notice) = 0;

  // ---- system --------------------------------------------------------------------------------
  // Starts `program` with `args` (no shell) and does not wait for it.
  virtual Result<void> launch_process(const std::string& program, const std::vector<std::string>& args) = 0;
};

}  // namespace zorvel::platform
