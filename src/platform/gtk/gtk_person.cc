#include "platform/gtk/gtk_person.h"

#include <algorithm>
#include <memory>

namespace zorvel::platform::gtk {

namespace {

constexpr size_t kGesturesKept = 8;
constexpr int kNoticeMargin = 16;
constexpr int kNoticeMaxChars = 70;
constexpr const char* kNoticeCss =
    "#zorvel-notice{background-color:#1F2329;border-radius:6px}"
    "#zorvel-notice label{color:#FFFFFF;padding:10px 18px;font-size:14px}";

// ---- presses ------------------------------------------------------------------------------------------

// A button or key press that the window system delivered to the view: a new press. Double and
// triple clicks are the same press; a release moves the press (the page's click comes then).
gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (event->type == GDK_BUTTON_PRESS) view->press = ++view->presses;
  view->press_at = g_get_monotonic_time();
  return FALSE;
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (event->type == GDK_KEY_PRESS) view->press = ++view->presses;
  view->press_at = g_get_monotonic_time();
  return FALSE;
}

// ---- print and permissions ---------------------------------------------------------------------------

// print(): never the engine's own dialog, which would open for every call. The handler decides; the
// dialog runs here, modal, and none opens while one is.
gboolean on_print(WebKitWebView* widget, WebKitPrintOperation* operation, gpointer data) {
  auto* view = static_cast<View*>(data);
  GtkShell* shell = view->shell;
  if (shell->print_dialog_open) return TRUE;
  auto handler = view->handlers.on_print;  // a copy: the view may go while the dialog is open
  if (!handler || !handler(current_press(*view))) return TRUE;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(widget));
  std::shared_ptr<bool> alive = shell->alive();
  shell->print_dialog_open = true;
  g_object_ref(operation);
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  g_object_unref(operation);
  if (*alive) shell->print_dialog_open = false;
  return TRUE;
}

// The client offers a page no permission: every request is denied, whatever it asks for.
gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  auto* view = static_cast<View*>(data);
  webkit_permission_request_deny(request);
  auto handler = view->handlers.on_permission_refused;
  if (handler) handler(G_OBJECT_TYPE_NAME(request));
  return TRUE;
}

// ---- downloads --------------------------------------------------------------------------------------

// One download that a handler took, tied to the engine's object (freed with it).
struct DownloadJob {
  std::shared_ptr<DownloadSink> sink;
  std::shared_ptr<bool> alive;
  bool ended = false;
};

constexpr const char* kJobKey = "zorvel-download-job";

DownloadJob* job_of(WebKitDownload* download) {
  return static_cast<DownloadJob*>(g_object_get_data(G_OBJECT(download), kJobKey));
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  DownloadJob* job = job_of(download);
  if (job == nullptr || !*job->alive) {
    webkit_download_cancel(download);
    return TRUE;
  }
  Result<std::string> path = job->sink->destination(suggested ? suggested : "");
  gchar* uri = path ? g_filename_to_uri(path->c_str(), nullptr, nullptr) : nullptr;
  if (uri == nullptr) {
    job->ended = true;
    job->sink->failed(path ? "no file address for the destination" : path.error());
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  DownloadJob* job = job_of(download);
  if (job == nullptr || job->ended || !*job->alive) return;
  job->ended = true;
  job->sink->failed(error != nullptr ? error->message : "failed");
}

// "finished" also follows a failure; only a download that did not fail is whole.
void on_download_finished(WebKitDownload* download, gpointer) {
  DownloadJob* job = job_of(download);
  if (job == nullptr || job->ended || !*job->alive) return;
  job->ended = true;
  job->sink->finished();
}

void drop_job(gpointer data) { delete static_cast<DownloadJob*>(data); }

// ---- notices ---------------------------------------------------------------------------------------

void install_notice_css() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kNoticeCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

gboolean on_notice_click(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return TRUE;
  auto click = view->notice_click;  // a copy: hiding drops it
  GtkShell* shell = view->shell;
  // Taken away from the queue, not inside its own signal.
  shell->defer([label = view->label](GtkShell& s) {
    if (View* v = s.find_view(label)) s.hide_notice(*v);
  });
  if (click) click();
  return TRUE;
}

gboolean on_notice_timeout(gpointer data) {
  auto* view = static_cast<View*>(data);
  view->notice_timer = 0;  // the source ends with this call
  view->shell->hide_notice(*view);
  return G_SOURCE_REMOVE;
}

}  // namespace

PressId current_press(const View& view) {
  if (view.press == 0) return 0;
  const gint64 since = g_get_monotonic_time() - view.press_at;
  return since <= std::chrono::duration_cast<std::chrono::microseconds>(kPressActivation).count() ? view.press : 0;
}

void note_gesture(View& view, const std::string& uri, const NavigationSender& sender, bool gesture) {
  std::erase_if(view.gestures, [&](const View::GestureNavigation& g) { return g.uri == uri; });
  if (!gesture) return;
  view.gestures.push_back({uri, sender, current_press(view)});
  while (view.gestures.size() > kGesturesKept) view.gestures.pop_front();
}

void connect_person_signals(WebKitWebView* widget, View* view) {
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button), view);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(on_button), view);
  g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key), view);
  g_signal_connect(widget, "key-release-event", G_CALLBACK(on_key), view);
  g_signal_connect(widget, "print", G_CALLBACK(on_print), view);
  g_signal_connect(widget, "permission-request", G_CALLBACK(on_permission), view);
}

void GtkShell::on_download_started(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* raw = request ? webkit_uri_request_get_uri(request) : nullptr;
  std::string uri = raw ? raw : "";
  WebKitWebView* widget = webkit_download_get_web_view(download);
  View* view = nullptr;
  for (auto& [label, v] : views_) {
    if (widget != nullptr && v->widget == widget) view = v.get();
  }
  std::shared_ptr<DownloadSink> sink;
  if (view != nullptr) {
    DownloadRequest asked{uri, 0, {}};
    auto& gestures = view->gestures;
    auto it = std::find_if(gestures.begin(), gestures.end(), [&](const auto& g) { return g.uri == uri; });
    if (it != gestures.end()) {
      asked.press = it->press;
      asked.sender = std::move(it->sender);
      gestures.erase(it);
    }
    auto handler = view->handlers.on_download;  // a copy: the handler may close its own web view
    if (handler) sink = handler(asked);
  }
  if (!sink) {
    webkit_download_cancel(download);
    return;
  }
  g_object_set_data_full(G_OBJECT(download), kJobKey, new DownloadJob{std::move(sink), alive_}, drop_job);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

Result<void> GtkShell::show_notice(const std::string& label, const Notice& notice) {
  ui_only("GtkShell::show_notice");
  View* view = find_view(label);
  if (!view) return fail("no web view " + label);
  Window* window = find_window(view->window);
  if (!window) return fail("no window " + view->window);
  hide_notice(*view);
  install_notice_css();
  // An event box has a window of its own, so it stacks above the web view (a windowless widget would
  // be drawn under it), and takes the clicks on it.
  GtkWidget* box = gtk_event_box_new();
  gtk_widget_set_name(box, "zorvel-notice");
  GtkWidget* text = gtk_label_new(notice.text.c_str());
  gtk_label_set_max_width_chars(GTK_LABEL(text), kNoticeMaxChars);
  gtk_label_set_ellipsize(GTK_LABEL(text), PANGO_ELLIPSIZE_MIDDLE);
  gtk_container_add(GTK_CONTAINER(box), text);
  gtk_widget_show_all(box);
  GtkRequisition size{};
  gtk_widget_get_preferred_size(box, nullptr, &size);
  // The layout gives a child its minimum size, which for a label that may shorten itself is the
  // ellipsis alone: the notice asks for its natural size (at most kNoticeMaxChars wide).
  gtk_widget_set_size_request(box, size.width, size.height);
  int x = static_cast<int>(view->position.x), y = static_cast<int>(view->position.y);
  int width = static_cast<int>(view->size.width), height = static_cast<int>(view->size.height);
  if (view->fills_window) gtk_window_get_size(window->widget, &width, &height);
  gtk_layout_put(window->layout, box, x + std::max(0, (width - size.width) / 2),
                 y + std::max(0, height - size.height - kNoticeMargin));
  if (GdkWindow* own = gtk_widget_get_window(box)) gdk_window_raise(own);
  view->notice = GTK_WIDGET(g_object_ref(box));
  view->notice_click = notice.on_click;
  g_signal_connect(box, "button-press-event", G_CALLBACK(on_notice_click), view);
  view->notice_timer =
      g_timeout_add(static_cast<guint>(std::max<int64_t>(1, notice.shown.count())), on_notice_timeout, view);
  return {};
}

void GtkShell::hide_notice(View& view) {
  if (view.notice_timer != 0) g_source_remove(view.notice_timer);
  view.notice_timer = 0;
  view.notice_click = nullptr;
  if (view.notice == nullptr) return;
  GtkWidget* box = view.notice;
  view.notice = nullptr;
  g_signal_handlers_disconnect_by_data(box, &view);
  gtk_widget_destroy(box);
  g_object_unref(box);
}

}  // namespace zorvel::platform::gtk
