// The WebKitGTK shell: application, event loop and UI queue, windows, schemes and processes.
// Web views live in gtk_webview.cc.
#include "platform/gtk/gtk_shell.h"

#include <gdk/gdkx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/fs.h"
#include "platform/gtk/gtk_shell_impl.h"
#include "platform/ui_thread.h"

namespace zorvel::platform::gtk {

namespace {

using Deferred = std::function<void()>;

gboolean run_deferred(gpointer data) {
  (*static_cast<Deferred*>(data))();
  return G_SOURCE_REMOVE;
}

void drop_deferred(gpointer data) { delete static_cast<Deferred*>(data); }

// Queues `fn` to the default main context (the UI thread). g_idle_add is safe from any thread and
// never runs the function inline.
void queue_idle(Deferred fn, int priority = G_PRIORITY_DEFAULT) {
  g_idle_add_full(priority, run_deferred, new Deferred(std::move(fn)), drop_deferred);
}

// The folder "webext" beside the running executable, where the web-process extension is built.
std::string extension_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "webext";
  return (exe.parent_path() / "webext").string();
}

void on_initialize_web_extensions(WebKitWebContext* context, gpointer) {
  webkit_web_context_set_web_extensions_directory(context, extension_dir().c_str());
}

// The web view's handler decides on every download the engine starts (gtk_person.cc).
void on_engine_download(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  static_cast<GtkShell*>(data)->on_download_started(download);
}

// Browser data (cookies included) under the user's data and cache folders, named after the program.
WebKitWebsiteDataManager* make_data_manager() {
  const char* name = g_get_prgname() != nullptr ? g_get_prgname() : "zorvel-desktop";
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), name, nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), name, nullptr);
  auto* manager =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  // Certificate errors always fail the load.
  webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  gchar* cookie_file = g_build_filename(data_dir, "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), cookie_file,
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_free(cookie_file);
  g_free(cache_dir);
  g_free(data_dir);
  return manager;
}

std::string css_colour(const Rgba& c) {
  char text[64];
  std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.4f)", c.r, c.g, c.b, c.a / 255.0);
  return text;
}

// ---- window signal handlers -----------------------------------------------------------------------

gboolean on_configure(GtkWidget*, GdkEventConfigure* configure, gpointer data) {
  auto* window = static_cast<Window*>(data);
  if (!window->placed || configure->x != window->x || configure->y != window->y) {
    bool first = !window->placed;
    window->placed = true;
    window->x = configure->x;
    window->y = configure->y;
    if (!first) {
      WindowEvent event;
      event.kind = WindowEventKind::Moved;
      window->shell->raise_window_event(window->label, event);
    }
  }
  window->shell->schedule_resized(*window, false);
  window->shell->schedule_fill(*window);
  return FALSE;
}

void on_layout_allocate(GtkWidget*, GdkRectangle*, gpointer data) {
  auto* window = static_cast<Window*>(data);
  window->shell->schedule_resized(*window, false);
  window->shell->schedule_fill(*window);
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* window = static_cast<Window*>(data);
  window->fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (event->changed_mask & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED)) {
    window->shell->schedule_resized(*window, true);
  }
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<Window*>(data);
  return window->shell->raise_close_request(*window) ? TRUE : FALSE;  // FALSE: GTK destroys the window
}

// The window's icons from PNG images; images that do not decode are left out.
void set_icons(GtkWindow* window, const std::vector<std::string>& pngs) {
  GList* list = nullptr;
  for (const auto& png : pngs) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) continue;
    gboolean ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr) list = g_list_append(list, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  if (list != nullptr) gtk_window_set_icon_list(window, list);
  g_list_free_full(list, g_object_unref);
}

gboolean on_focus(GtkWidget*, GdkEventFocus* focus, gpointer data) {
  auto* window = static_cast<Window*>(data);
  WindowEvent event;
  event.kind = WindowEventKind::Focused;
  event.focused = focus->in != 0;
  window->shell->raise_window_event(window->label, event);
  return FALSE;
}

void on_scale_changed(GObject*, GParamSpec*, gpointer data) {
  auto* window = static_cast<Window*>(data);
  WindowEvent event;
  event.kind = WindowEventKind::ScaleFactorChanged;
  window->shell->raise_window_event(window->label, event);
  window->shell->schedule_resized(*window, true);
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<Window*>(data);
  window->shell->on_window_destroyed(*window);
}

}  // namespace

Result<std::unique_ptr<Shell>> make_gtk_shell() {
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display for GTK");
  return std::unique_ptr<Shell>(new GtkShell());
}

GtkShell::GtkShell() {
  ui_thread_ = std::this_thread::get_id();
  loop_ = g_main_loop_new(nullptr, FALSE);
  WebKitWebsiteDataManager* manager = make_data_manager();
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  g_signal_connect(context_, "initialize-web-extensions", G_CALLBACK(on_initialize_web_extensions), nullptr);
  g_signal_connect(context_, "download-started", G_CALLBACK(on_engine_download), this);
}

GtkShell::~GtkShell() {
  tearing_down_ = true;
  *alive_ = false;
  accepting_ = false;
  // Destroying a window destroys its web views (and their web processes).
  std::vector<GtkWindow*> widgets;
  for (auto& [label, window] : windows_) widgets.push_back(window->widget);
  for (GtkWindow* widget : widgets) gtk_widget_destroy(GTK_WIDGET(widget));
  for (auto& [label, view] : views_) destroy_view_widget(*view);
  windows_.clear();
  views_.clear();
  g_signal_handlers_disconnect_by_data(context_, this);  // a download reported later finds no shell
  g_object_unref(context_);
  g_main_loop_unref(loop_);
}

// ---- application -----------------------------------------------------------------------------------

void GtkShell::defer(std::function<void(GtkShell&)> fn) {
  queue_idle([alive = alive_, shell = this, fn = std::move(fn)] {
    if (*alive) fn(*shell);
  });
}

void GtkShell::set_window_event_handler(WindowEventHandler handler) { window_handler_ = std::move(handler); }

Result<int> GtkShell::run(std::function<Result<void>()> setup) {
  ui_only("GtkShell::set_window_event_handler");
  ui_thread_ = std::this_thread::get_id();
  if (setup) {
    auto done = setup();
    if (!done) {
      accepting_ = false;
      return std::unexpected(done.error());
    }
  }
  g_main_loop_run(loop_);
  accepting_ = false;
  return exit_code_.load();
}

void GtkShell::exit_app(int code) {
  if (exit_requested_.exchange(true)) return;  // the first code stands
  exit_code_ = code;
  accepting_ = false;
  // Through the queue, so that a request made before the loop runs (or from another thread while it
  // starts) still stops it once it does.
  queue_idle(
      [loop = g_main_loop_ref(loop_)] {
        g_main_loop_quit(loop);
        g_main_loop_unref(loop);
      },
      G_PRIORITY_HIGH);
}

bool GtkShell::post(std::function<void()> task) {
  if (!accepting_ || !task) return false;
  queue_idle([alive = alive_, task = std::move(task)] {
    if (*alive) task();
  });
  return true;
}

bool GtkShell::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  if (!accepting_ || !task) return false;
  Deferred run = [alive = alive_, task = std::move(task)] {
    if (*alive) task();
  };
  if (delay <= std::chrono::milliseconds::zero()) {
    queue_idle(std::move(run));
    return true;
  }
  // g_timeout_add is safe from any thread; the timer fires on the default main context.
  const auto ms = static_cast<guint>(std::min<int64_t>(delay.count(), G_MAXUINT));
  g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run_deferred, new Deferred(std::move(run)), drop_deferred);
  return true;
}

bool GtkShell::on_ui_thread() const { return std::this_thread::get_id() == ui_thread_.load(); }

void GtkShell::ui_only(const char* function) const { require_ui_thread(on_ui_thread(), function); }

void GtkShell::raise_window_event(const std::string& window, WindowEvent& event) {
  if (tearing_down_ || !window_handler_) return;
  window_handler_(window, event);
}

// ---- windows -----------------------------------------------------------------------------------------

Window* GtkShell::find_window(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

Result<void> GtkShell::build_window(const WindowSpec& spec) {
  ui_only("GtkShell::build_window");
  if (windows_.count(spec.label)) return fail("window exists already: " + spec.label);
  if (views_.count(spec.webview.label)) return fail("web view exists already: " + spec.webview.label);
  auto window = std::make_unique<Window>();
  window->shell = this;
  window->label = spec.label;
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window->widget = GTK_WINDOW(widget);
  gtk_window_set_title(window->widget, spec.title.c_str());
  gtk_window_set_decorated(window->widget, spec.decorations ? TRUE : FALSE);
  int width = std::max(1L, std::lround(spec.inner_size.width));
  int height = std::max(1L, std::lround(spec.inner_size.height));
  gtk_window_set_default_size(window->widget, width, height);
  if (spec.min_inner_size) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(spec.min_inner_size->width));
    hints.min_height = static_cast<int>(std::lround(spec.min_inner_size->height));
    gtk_window_set_geometry_hints(window->widget, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (spec.centred) gtk_window_set_position(window->widget, GTK_WIN_POS_CENTER);
  if (!spec.icons.empty()) set_icons(window->widget, spec.icons);

  // A GtkLayout, not a GtkFixed: its children's sizes never become the window's minimum.
  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  window->layout = GTK_LAYOUT(layout);
  gtk_container_add(GTK_CONTAINER(widget), layout);
  if (spec.background) {
    GtkCssProvider* css = gtk_css_provider_new();
    std::string rule = "window, layout { background-color: " + css_colour(*spec.background) + "; }";
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    for (GtkWidget* w : {widget, layout}) {
      gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(css),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    g_object_unref(css);
  }

  Window* raw = window.get();
  windows_[spec.label] = std::move(window);
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), raw);
  g_signal_connect(layout, "size-allocate", G_CALLBACK(on_layout_allocate), raw);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state), raw);
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), raw);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus), raw);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus), raw);
  g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(on_scale_changed), raw);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_window_destroy), raw);

  auto made = create_view(*raw, spec.webview, true, {0, 0}, spec.inner_size);
  if (!made) {
    gtk_widget_destroy(widget);
    return made;
  }
  gtk_widget_show(layout);
  gtk_widget_show(widget);
  return {};
}

bool GtkShell::has_window(const std::string& label) const { return windows_.count(label) != 0; }

double GtkShell::scale_of(const Window& window) const {
  ui_only("GtkShell::has_window");
  return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window.widget)));
}

PhysicalSize GtkShell::physical_inner_size(const Window& window) const {
  int width = 0, height = 0;
  gtk_window_get_size(window.widget, &width, &height);
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window.widget));
  return {static_cast<uint32_t>(std::max(0, width * scale)), static_cast<uint32_t>(std::max(0, height * scale))};
}

Result<double> GtkShell::window_scale_factor(const std::string& label) {
  ui_only("GtkShell::window_scale_factor");
  Window* window = find_window(label);
  if (!window) return fail("no window " + label);
  return scale_of(*window);
}

Result<PhysicalSize> GtkShell::window_inner_size(const std::string& label) {
  ui_only("GtkShell::window_inner_size");
  Window* window = find_window(label);
  if (!window) return fail("no window " + label);
  return physical_inner_size(*window);
}

Result<bool> GtkShell::is_window_maximized(const std::string& label) {
  ui_only("GtkShell::is_window_maximized");
  Window* window = find_window(label);
  if (!window) return fail("no window " + label);
  return gtk_window_is_maximized(window->widget) != FALSE;
}

Result<bool> GtkShell::is_window_fullscreen(const std::string& label) {
  ui_only("GtkShell::is_window_fullscreen");
  Window* window = find_window(label);
  if (!window) return fail("no window " + label);
  return window->fullscreen;
}

namespace {
template <class F>
Result<void> with_window(GtkShell& shell, const std::string& label, F command) {
  Window* window = shell.find_window(label);
  if (!window) return fail("no window " + label);
  command(window->widget);
  return {};
}
}  // namespace

Result<void> GtkShell::maximize_window(const std::string& label) {
  ui_only("GtkShell::maximize_window");
  return with_window(*this, label, gtk_window_maximize);
}

Result<void> GtkShell::unmaximize_window(const std::string& label) {
  ui_only("GtkShell::unmaximize_window");
  return with_window(*this, label, gtk_window_unmaximize);
}

Result<void> GtkShell::minimize_window(const std::string& label) {
  ui_only("GtkShell::minimize_window");
  return with_window(*this, label, gtk_window_iconify);
}

Result<void> GtkShell::set_window_fullscreen(const std::string& label, bool on) {
  ui_only("GtkShell::set_window_fullscreen");
  return with_window(*this, label, on ? gtk_window_fullscreen : gtk_window_unfullscreen);
}

Result<void> GtkShell::start_window_drag(const std::string& label) {
  ui_only("GtkShell::start_window_drag");
  Window* window = find_window(label);
  if (!window) return fail("no window " + label);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window->widget));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return fail("no pointer device");
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window->widget, 1, x, y, GDK_CURRENT_TIME);
  return {};
}

Result<void> GtkShell::hide_window(const std::string& label) {
  ui_only("GtkShell::hide_window");
  return with_window(*this, label, [](GtkWindow* w) { gtk_widget_hide(GTK_WIDGET(w)); });
}

Result<void> GtkShell::present_window(const std::string& label) {
  ui_only("GtkShell::present_window");
  return with_window(*this, label, [](GtkWindow* w) {
    gtk_window_deiconify(w);
    // The time of a request that no event of this client carries: the X server's now. The last user
    // time of this client (GTK's choice for GDK_CURRENT_TIME) predates whatever the person did in
    // other windows since, and a window manager that prevents focus stealing would then only mark the
    // window as wanting attention.
    guint32 now = GDK_CURRENT_TIME;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) now = gdk_x11_get_server_time(gdk_window);
    gtk_window_present_with_time(w, now);
  });
}

bool GtkShell::raise_close_request(Window& window) {
  bool prevented = false;
  WindowEvent event;
  event.kind = WindowEventKind::CloseRequested;
  event.prevent_close = [&prevented] { prevented = true; };
  raise_window_event(window.label, event);
  return prevented;
}

Result<void> GtkShell::close_window(const std::string& label) {
  ui_only("GtkShell::close_window");
  Window* window = find_window(label);
  if (!window) return fail("no window " + label);
  // What a window manager's close button does (the handler may hold the close back, else the window
  // is destroyed), from the queue and found again by label. Not gtk_window_close: each of its calls
  // leaves an idle bound to the widget, and the ones after the window was destroyed ran on freed
  // memory.
  if (window->close_queued) return {};
  window->close_queued = true;
  defer([label](GtkShell& shell) {
    Window* w = shell.find_window(label);
    if (!w) return;
    w->close_queued = false;
    if (!shell.raise_close_request(*w)) {
      if (Window* still = shell.find_window(label)) gtk_widget_destroy(GTK_WIDGET(still->widget));
    }
  });
  return {};
}

// Window size changes arrive as several signals (configure, allocation, state); one idle task per
// burst raises Resized with the size at that point, unless it equals the last one raised.
void GtkShell::schedule_resized(Window& window, bool force) {
  if (tearing_down_) return;
  window.force_resize = window.force_resize || force;
  if (window.resize_scheduled) return;
  window.resize_scheduled = true;
  defer([label = window.label](GtkShell& shell) {
    Window* w = shell.find_window(label);
    if (!w) return;
    w->resize_scheduled = false;
    PhysicalSize size = shell.physical_inner_size(*w);
    bool force_now = w->force_resize;
    w->force_resize = false;
    if (!force_now && w->raised_once && size == w->last_raised) return;
    w->raised_once = true;
    w->last_raised = size;
    WindowEvent event;
    event.kind = WindowEventKind::Resized;
    event.size = size;
    shell.raise_window_event(label, event);
  });
}

void GtkShell::on_window_destroyed(Window& window) {
  std::string label = window.label;
  g_signal_handlers_disconnect_by_data(window.widget, &window);
  g_signal_handlers_disconnect_by_data(window.layout, &window);
  for (const auto& view_label : window.views) {
    if (View* view = find_view(view_label)) on_view_destroyed(*view);
  }
  if (!tearing_down_) {
    WindowEvent event;
    event.kind = WindowEventKind::Destroyed;
    raise_window_event(label, event);
    windows_.erase(label);
    // A close that was not held back ends the application once no window is left.
    if (windows_.empty()) exit_app(0);
  }
}

// ---- system ------------------------------------------------------------------------------------------

Result<void> GtkShell::launch_process(const std::string& program, const std::vector<std::string>& args) {
  ui_only("GtkShell::launch_process");
  if (program.empty()) return fail("no program given");
  std::vector<gchar*> argv;
  argv.push_back(const_cast<gchar*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  GError* error = nullptr;
  // The program works for the user, not for the client: it runs with the umask the user gave the
  // client, not the private one the client keeps for itself.
  const std::optional<mode_t> inherited = base::inherited_umask();
  GSpawnChildSetupFunc restore_umask = [](gpointer mask) { ::umask(static_cast<mode_t>(GPOINTER_TO_UINT(mask))); };
  // No shell; the child is reaped by glib (no G_SPAWN_DO_NOT_REAP_CHILD), so none is left a zombie.
  gboolean started =
      g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, inherited ? restore_umask : nullptr,
                    GUINT_TO_POINTER(inherited.value_or(0)), nullptr, &error);
  if (!started) {
    std::string message = error ? error->message : "spawn failed";
    g_clear_error(&error);
    return fail(message);
  }
  return {};
}

}  // namespace zorvel::platform::gtk
