// Web views of the WebKitGTK shell: creation with scripts and handlers, the navigation policy and the
// frame-hook road from the web-process extension, geometry, script evaluation, cookies and schemes.
#include <algorithm>
#include <cmath>

#include "platform/gtk/gtk_shell_impl.h"
#include "platform/gtk/gtk_person.h"
#include "platform/gtk/history_shortcuts.h"
#include "platform/gtk/hook_uri.h"
#include "platform/gtk/view_drawing.h"

namespace zorvel::platform::gtk {

namespace {

constexpr size_t kPassedHooksKept = 64;

const char* uri_of(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

const char* uri_of(WebKitPolicyDecision* decision) {
  return uri_of(webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
}

void answer(WebKitPolicyDecision* decision, bool proceed) {
  if (proceed) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
}

// The Referer of the navigation's request: WebKit has set it (after the referrer policy of the
// sending document or element) by the time it asks for the policy.
std::string referrer_of(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return referrer ? referrer : "";
}

bool ask_navigation(const WebViewHandlers& handlers, const std::string& uri, const NavigationSender& sender) {
  // A copy: the handler may close and forget its own web view.
  auto handler = handlers.on_navigation;
  return !handler || handler(uri, sender);
}

void remember_passed_hook(View& view, const std::string& uri, const std::string& document) {
  view.passed_hooks.push_back({uri, document});
  while (view.passed_hooks.size() > kPassedHooksKept) view.passed_hooks.pop_front();
}

// A hook-path navigation. It is answered from the UI queue, so whatever the handler dispatches runs
// after WebKit's signal has returned; WebKit waits for the answer meanwhile. Who sent it is taken
// now: by the time the task runs, the view may show another document.
void decide_hook_later(View& view, WebKitPolicyDecision* decision, std::string uri, NavigationSender sender) {
  g_object_ref(decision);
  view.shell->defer([label = view.label, decision, uri = std::move(uri), sender = std::move(sender)](GtkShell& shell) {
    bool proceed = false;
    if (View* v = shell.find_view(label)) {
      proceed = ask_navigation(v->handlers, uri, sender);
      // A sub-frame hook that goes on is stopped by the extension, which reports it back.
      if (View* still = shell.find_view(label); proceed && still) remember_passed_hook(*still, uri, sender.document);
    }
    answer(decision, proceed);
    g_object_unref(decision);
  });
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* view = static_cast<View*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    std::string uri = uri_of(decision);
    auto handler = view->handlers.on_new_window;
    webkit_policy_decision_ignore(decision);
    if (handler) handler(uri);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  std::string uri = uri_of(decision);
  NavigationSender sender{referrer_of(decision), view->document_uri};
  if (is_hook_uri(uri.c_str())) {
    decide_hook_later(*view, decision, std::move(uri), std::move(sender));
  } else {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    note_gesture(*view, uri, sender, action && webkit_navigation_action_is_user_gesture(action));
    answer(decision, ask_navigation(view->handlers, uri, sender));
  }
  return TRUE;
}

// The window's full-screen state is the client's own (the service page's window buttons): an
// element's full screen would take the whole window. The Fullscreen API is off in every view; were
// the engine to ask all the same, the request is held here and the window stays as it is.
gboolean on_enter_fullscreen(WebKitWebView*, gpointer) { return TRUE; }

// window.open and friends: refused (NULL); the handler sees the URL.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* view = static_cast<View*>(data);
  auto handler = view->handlers.on_new_window;
  if (handler) handler(uri_of(action));
  return nullptr;
}

// A top-level load: reported once it has committed. At WEBKIT_LOAD_STARTED WebKit still gives the
// previous address for navigations the page started itself (links, location.href), so the load's
// own URL is only known from the commit on.
void on_load_changed(WebKitWebView* widget, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    view->load_pending = true;
    return;
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    view->load_pending = false;  // a load that failed before it committed
    return;
  }
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* raw = webkit_web_view_get_uri(widget);
  std::string uri = raw ? raw : "";
  view->document_uri = uri;
  view->gestures.clear();
  view->press = 0;  // a press counts for the document it came to
  if (!view->load_pending) return;
  view->load_pending = false;
  std::erase_if(view->passed_hooks,
                [&](const View::PassedHook& h) { return without_fragment(h.uri) == without_fragment(uri); });
  auto handler = view->handlers.on_load_started;
  if (handler) handler(uri);
}

// The address changed without a load of its own: a same-document navigation (fragment, history API),
// unless a load is on its way, whose address is not yet the document's. A back / forward asked of the
// view moves the address to the history entry before its load starts: a change to another origin is
// no same-document navigation (a document cannot change its origin), so it waits for the commit.
void on_uri(GObject* object, GParamSpec*, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (view->load_pending) return;
  const char* raw = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(object));
  std::string uri = raw ? raw : "";
  if (same_origin_uri(view->document_uri, uri)) view->document_uri = std::move(uri);
}

void on_title(GObject* object, GParamSpec*, gpointer data) {
  auto* view = static_cast<View*>(data);
  const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(object));
  auto handler = view->handlers.on_title_changed;
  if (handler) handler(title ? title : "");
}

// One sub-frame hook navigation that the extension has already cancelled.
class CancelledFrameNavigation final : public FrameNavigation {
 public:
  CancelledFrameNavigation(std::string uri, NavigationSender sender)
      : uri_(std::move(uri)), sender_(std::move(sender)) {}
  Result<std::string> uri() override { return uri_; }
  Result<void> cancel() override { return {}; }
  NavigationSender sender() override { return sender_; }

 private:
  std::string uri_;
  NavigationSender sender_;
};

// `referrer`: the Referer of the request as the extension saw it, in the sending document's process
// when the request was made.
void deliver_frame_hook(GtkShell& shell, const std::string& label, const std::string& reported,
                        const std::string& referrer) {
  View* view = shell.find_view(label);
  if (!view) return;
  // The policy handler saw the navigation with its fragment; the request the extension saw may have
  // lost it. A report that matches no passed navigation is a sub-resource (fetch, image) of a hook
  // path, not a frame navigation: it stays cancelled and goes nowhere.
  auto& passed = view->passed_hooks;
  auto match = std::find_if(passed.begin(), passed.end(), [&](const View::PassedHook& h) {
    return without_fragment(h.uri) == without_fragment(reported);
  });
  if (match == passed.end()) return;
  View::PassedHook hook = *match;
  passed.erase(match);
  auto handlers = view->frame_handlers;  // a handler may close the web view
  for (auto& handler : handlers) {
    CancelledFrameNavigation navigation(hook.uri, NavigationSender{referrer, hook.document});
    handler(navigation);
  }
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), kHookMessageName) != 0) return FALSE;
  GVariant* params = webkit_user_message_get_parameters(message);
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(ss)"))) return TRUE;
  const char* uri = nullptr;
  const char* referrer = nullptr;
  g_variant_get(params, "(&s&s)", &uri, &referrer);
  auto* view = static_cast<View*>(data);
  view->shell->defer([label = view->label, uri = std::string(uri), referrer = std::string(referrer)](GtkShell& shell) {
    deliver_frame_hook(shell, label, uri, referrer);
  });
  return TRUE;
}

void on_view_destroy(GtkWidget*, gpointer data) {
  auto* view = static_cast<View*>(data);
  view->shell->on_view_destroyed(*view);
}

class GtkNativeWebView final : public NativeWebView {
 public:
  explicit GtkNativeWebView(View& view) : view_(view) {}
  Result<void> add_frame_navigation_handler(FrameNavigationHandler handler) override {
    if (!handler) return fail("no handler given");
    view_.frame_handlers.push_back(std::move(handler));
    return {};
  }

 private:
  View& view_;
};

GdkRGBA gdk_colour(const Rgba& c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

int to_pixels(double logical) { return static_cast<int>(std::lround(logical)); }

uint32_t to_physical(double logical, double scale) {
  return static_cast<uint32_t>(std::max(0L, std::lround(logical * scale)));
}

// ---- custom schemes -----------------------------------------------------------------------------------

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* handler = static_cast<SchemeHandler*>(data);
  SchemeRequest in;
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  in.uri = uri ? uri : "";
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  in.method = method ? method : "";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) in.headers.emplace_back(name, value);
  }
  SchemeResponse out = (*handler)(in);

  GBytes* bytes = g_bytes_new(out.body.data(), out.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(out.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(out.status),
                                        soup_status_get_phrase(static_cast<guint>(out.status)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : out.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// ---- cookies --------------------------------------------------------------------------------------------

struct CookieRead {
  std::shared_ptr<bool> alive;
  std::function<void(Result<std::vector<Cookie>>)> done;
};

void on_cookies(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CookieRead> read(static_cast<CookieRead*>(data));
  GError* error = nullptr;
  GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  if (!*read->alive) {
    g_clear_error(&error);
    g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    return;
  }
  if (error != nullptr) {
    std::string message = error->message;
    g_clear_error(&error);
    read->done(fail(message));
    return;
  }
  std::vector<Cookie> cookies;
  for (GList* item = list; item != nullptr; item = item->next) {
    auto* c = static_cast<SoupCookie*>(item->data);
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    cookies.push_back(Cookie{text(soup_cookie_get_name(c)), text(soup_cookie_get_value(c)),
                             text(soup_cookie_get_domain(c)), text(soup_cookie_get_path(c)),
                             soup_cookie_get_http_only(c) != FALSE, soup_cookie_get_secure(c) != FALSE});
  }
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  read->done(std::move(cookies));
}

}  // namespace

// ---- creation and destruction -------------------------------------------------------------------------

Result<void> GtkShell::create_view(Window& window, const WebViewSpec& spec, bool first, LogicalPosition position,
                                   LogicalSize size) {
  if (views_.count(spec.label)) return fail("web view exists already: " + spec.label);
  auto view = std::make_unique<View>();
  view->shell = this;
  view->label = spec.label;
  view->window = window.label;
  view->handlers = spec.handlers;
  view->position = position;
  view->size = size;
  view->fills_window = first;

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const auto& script : spec.init_scripts) {
    auto frames = script.all_frames ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    WebKitUserScript* user_script =
        script.world.empty() ? webkit_user_script_new(script.source.c_str(), frames,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
                             : webkit_user_script_new_for_world(script.source.c_str(), frames,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                                script.world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }
  auto* widget = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, nullptr));
  g_object_unref(content);
  view->widget = widget;

  WebKitSettings* settings = webkit_web_view_get_settings(widget);
  // Every popup request reaches the create signal (and is refused there), gesture or not.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // Non-composited (light) under an input method known to keep that mode drawing, composited under
  // any other: see view_drawing.h.
  apply_view_drawing(settings, drawing_for_input_method(current_input_method()));
  // No page takes the window to full screen (see on_enter_fullscreen).
  webkit_settings_set_enable_fullscreen(settings, FALSE);
  if (spec.background) {
    GdkRGBA colour = gdk_colour(*spec.background);
    webkit_web_view_set_background_color(widget, &colour);
  }

  View* raw = view.get();
  g_signal_connect(widget, "decide-policy", G_CALLBACK(on_decide_policy), raw);
  g_signal_connect(widget, "create", G_CALLBACK(on_create), raw);
  g_signal_connect(widget, "load-changed", G_CALLBACK(on_load_changed), raw);
  g_signal_connect(widget, "notify::title", G_CALLBACK(on_title), raw);
  g_signal_connect(widget, "notify::uri", G_CALLBACK(on_uri), raw);
  g_signal_connect(widget, "user-message-received", G_CALLBACK(on_user_message), raw);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_view_destroy), raw);
  g_signal_connect(widget, "enter-fullscreen", G_CALLBACK(on_enter_fullscreen), raw);
  if (spec.history_shortcuts) connect_history_shortcuts(widget, raw);
  connect_person_signals(widget, raw);

  gtk_layout_put(window.layout, GTK_WIDGET(widget), to_pixels(position.x), to_pixels(position.y));
  window.views.push_back(spec.label);
  views_[spec.label] = std::move(view);
  apply_view_geometry(*raw);
  if (!spec.url.empty()) {
    raw->load_pending = true;  // the start page's address is not the document's before it commits
    webkit_web_view_load_uri(widget, spec.url.c_str());
  }
  return {};
}

void GtkShell::on_view_destroyed(View& view) {
  hide_notice(view);
  if (view.widget == nullptr) return;
  g_signal_handlers_disconnect_by_data(view.widget, &view);
  view.widget = nullptr;
}

void GtkShell::destroy_view_widget(View& view) {
  WebKitWebView* widget = view.widget;
  if (widget == nullptr) return;
  on_view_destroyed(view);
  gtk_widget_destroy(GTK_WIDGET(widget));
}

Result<void> GtkShell::add_child_webview(const std::string& window_label, const WebViewSpec& spec,
                                         LogicalPosition position, LogicalSize size) {
  ui_only("GtkShell::add_child_webview");
  Window* window = find_window(window_label);
  if (!window) return fail("no window " + window_label);
  return create_view(*window, spec, false, position, size);
}

View* GtkShell::find_view(const std::string& label) {
  auto it = views_.find(label);
  if (it == views_.end() || it->second->widget == nullptr) return nullptr;
  return it->second.get();
}

bool GtkShell::has_webview(const std::string& label) const { return views_.count(label) != 0; }

std::vector<std::string> GtkShell::window_webviews(const std::string& window_label) const {
  ui_only("GtkShell::window_webviews");
  ui_only("GtkShell::has_webview");
  auto it = windows_.find(window_label);
  if (it == windows_.end()) return {};
  return it->second->views;
}

Result<void> GtkShell::close_webview(const std::string& label) {
  ui_only("GtkShell::close_webview");
  auto it = views_.find(label);
  if (it == views_.end()) return fail("no web view " + label);
  destroy_view_widget(*it->second);  // one destroyed already is closed: nothing to do
  return {};
}

void GtkShell::forget_webview(const std::string& label) {
  ui_only("GtkShell::forget_webview");
  auto it = views_.find(label);
  if (it == views_.end()) return;
  destroy_view_widget(*it->second);
  if (auto w = windows_.find(it->second->window); w != windows_.end()) std::erase(w->second->views, label);
  views_.erase(it);
}

// ---- geometry -------------------------------------------------------------------------------------------

// GTK has no 0x0 widget (a 0x0 request still maps a 1x1 view), so a zero size hides the view.
void GtkShell::apply_view_geometry(View& view) {
  if (view.widget == nullptr) return;
  Window* window = find_window(view.window);
  if (!window) return;
  GtkWidget* widget = GTK_WIDGET(view.widget);
  gtk_layout_move(window->layout, widget, to_pixels(view.position.x), to_pixels(view.position.y));
  if (view.fills_window) {
    int width = 0, height = 0;
    gtk_window_get_size(window->widget, &width, &height);
    gtk_widget_set_size_request(widget, width, height);
  } else if (!view.zero_size) {
    gtk_widget_set_size_request(widget, to_pixels(view.size.width), to_pixels(view.size.height));
  }
  if (view.zero_size || !view.wanted_visible) {
    hide_notice(view);
    gtk_widget_hide(widget);
  } else {
    gtk_widget_show(widget);
  }
}

// The first web view follows the window's size until it is given one of its own. The new size
// request is set from the queue, never inside the allocation that reported the change.
void GtkShell::schedule_fill(Window& window) {
  if (tearing_down_ || window.fill_scheduled || window.views.empty()) return;
  View* first = find_view(window.views.front());
  if (!first || !first->fills_window) return;
  window.fill_scheduled = true;
  defer([label = window.label](GtkShell& shell) {
    Window* w = shell.find_window(label);
    if (!w) return;
    w->fill_scheduled = false;
    if (w->views.empty()) return;
    View* v = shell.find_view(w->views.front());
    if (!v || !v->fills_window) return;
    int width = 0, height = 0, current_w = 0, current_h = 0;
    gtk_window_get_size(w->widget, &width, &height);
    gtk_widget_get_size_request(GTK_WIDGET(v->widget), &current_w, &current_h);
    if (width != current_w || height != current_h) gtk_widget_set_size_request(GTK_WIDGET(v->widget), width, height);
  });
}

Result<void> GtkShell::set_webview_position(const std::string& label, LogicalPosition position) {
  ui_only("GtkShell::set_webview_position");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  if (position.x != view->position.x || position.y != view->position.y) hide_notice(*view);  // placed for the old place
  view->position = position;
  apply_view_geometry(*view);
  return {};
}

Result<void> GtkShell::set_webview_size(const std::string& label, LogicalSize size) {
  ui_only("GtkShell::set_webview_size");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  if (size.width != view->size.width || size.height != view->size.height || view->fills_window) hide_notice(*view);
  view->size = size;
  view->fills_window = false;
  view->zero_size = to_pixels(size.width) <= 0 || to_pixels(size.height) <= 0;
  apply_view_geometry(*view);
  return {};
}

Result<PhysicalPosition> GtkShell::webview_position(const std::string& label) {
  ui_only("GtkShell::webview_position");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  Window* window = find_window(view->window);
  double scale = window ? scale_of(*window) : 1.0;
  return PhysicalPosition{static_cast<int32_t>(std::lround(view->position.x * scale)),
                          static_cast<int32_t>(std::lround(view->position.y * scale))};
}

Result<PhysicalSize> GtkShell::webview_size(const std::string& label) {
  ui_only("GtkShell::webview_size");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  Window* window = find_window(view->window);
  if (!window) return fail("no window " + view->window);
  if (view->zero_size) return PhysicalSize{0, 0};
  if (view->fills_window) return physical_inner_size(*window);
  double scale = scale_of(*window);
  return PhysicalSize{to_physical(view->size.width, scale), to_physical(view->size.height, scale)};
}

Result<void> GtkShell::set_webview_visible(const std::string& label, bool visible) {
  ui_only("GtkShell::set_webview_visible");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  view->wanted_visible = visible;
  apply_view_geometry(*view);
  return {};
}

Result<void> GtkShell::focus_webview(const std::string& label) {
  ui_only("GtkShell::focus_webview");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  gtk_widget_grab_focus(GTK_WIDGET(view->widget));
  return {};
}

// ---- content --------------------------------------------------------------------------------------------

Result<std::string> GtkShell::webview_url(const std::string& label) {
  ui_only("GtkShell::webview_url");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  return view->document_uri;
}

Result<void> GtkShell::evaluate_script(const std::string& label, const std::string& script, const std::string& world) {
  if (!accepting_) return fail("the event loop has stopped");
  if (on_ui_thread() && !find_view(label)) return fail("no web view " + label);
  // Always through the queue, so that scripts reach a web view in the order they were asked for,
  // whichever thread asked.
  defer([label, script, world](GtkShell& shell) {
    View* view = shell.find_view(label);
    if (!view) return;
    webkit_web_view_evaluate_javascript(view->widget, script.c_str(), static_cast<gssize>(script.size()),
                                        world.empty() ? nullptr : world.c_str(), nullptr, nullptr, nullptr, nullptr);
  });
  return {};
}

Result<void> GtkShell::with_native_webview(const std::string& label, const std::function<void(NativeWebView&)>& fn) {
  ui_only("GtkShell::with_native_webview");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  GtkNativeWebView native(*view);
  fn(native);
  return {};
}

void GtkShell::webview_cookies(const std::string& label, const std::string& url,
                               std::function<void(Result<std::vector<Cookie>>)> done) {
  ui_only("GtkShell::webview_cookies");
  if (!find_view(label)) {
    defer([label, done = std::move(done)](GtkShell&) { done(fail("no web view " + label)); });
    return;
  }
  WebKitCookieManager* cookies =
      webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context_));
  webkit_cookie_manager_get_cookies(cookies, url.c_str(), nullptr, on_cookies, new CookieRead{alive_, std::move(done)});
}

void GtkShell::register_uri_scheme(const std::string& scheme, SchemeHandler handler) {
  ui_only("GtkShell::register_uri_scheme");
  schemes_.push_back(std::make_unique<SchemeHandler>(std::move(handler)));
  webkit_web_context_register_uri_scheme(context_, scheme.c_str(), serve_scheme, schemes_.back().get(), nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context_),
                                                        scheme.c_str());
}

}  // namespace zorvel::platform::gtk
