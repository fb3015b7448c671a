// Back, forward and reload from the keyboard and the mouse's side buttons, carried out by the shell
// for the web views that ask for it.
#include "platform/gtk/history_shortcuts.h"

#include <webkit2/webkit2.h>

namespace zorvel::platform::gtk {

static_assert(kKeyLeft == GDK_KEY_Left && kKeyRight == GDK_KEY_Right);

namespace {

constexpr unsigned kBackButton = 8;
constexpr unsigned kForwardButton = 9;

// Carries out `action` in the view; false when there is none (the event goes on to WebKit).
bool carry_out(WebKitWebView* view, HistoryAction action) {
  switch (action) {
    case HistoryAction::Back:
      if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
      return true;
    case HistoryAction::Forward:
      if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
      return true;
    case HistoryAction::Reload: webkit_web_view_reload(view); return true;
    case HistoryAction::None: break;
  }
  return false;
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  auto state = static_cast<GdkModifierType>(event->state);
  // Key events on X11 may carry only the real modifiers (Mod4, ...); Super and Meta are the virtual
  // names of whichever of them the keymap gives those keys.
  gdk_keymap_add_virtual_modifiers(gdk_keymap_get_for_display(gtk_widget_get_display(widget)), &state);
  auto held = [state](unsigned mask) { return (state & mask) != 0; };
  HistoryKey key{event->keyval,       held(GDK_SHIFT_MASK), held(GDK_CONTROL_MASK),
                 held(GDK_MOD1_MASK), held(GDK_SUPER_MASK), held(GDK_META_MASK)};
  return carry_out(WEBKIT_WEB_VIEW(widget), history_action_for_key(key)) ? TRUE : FALSE;
}

// Presses of the side buttons act once (not again for the double- and triple-press events GDK adds);
// every event of those buttons, releases too, stays away from the page, which would see them as the
// main button.
gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer) {
  HistoryAction action = history_action_for_button(event->button);
  if (action == HistoryAction::None) return FALSE;
  if (event->type == GDK_BUTTON_PRESS) carry_out(WEBKIT_WEB_VIEW(widget), action);
  return TRUE;
}

}  // namespace

HistoryAction history_action_for_key(const HistoryKey& key) {
  if ((key.super || key.meta) && !key.control && !key.alt) {
    switch (key.keyval) {
      case GDK_KEY_bracketleft: return HistoryAction::Back;
      case GDK_KEY_bracketright: return HistoryAction::Forward;
      case GDK_KEY_r:
      case GDK_KEY_R: return HistoryAction::Reload;
      default: return HistoryAction::None;
    }
  }
  if (key.alt && !key.control && !key.super && !key.shift) {
    if (key.keyval == GDK_KEY_Left) return HistoryAction::Back;
    if (key.keyval == GDK_KEY_Right) return HistoryAction::Forward;
  }
  return HistoryAction::None;
}

HistoryAction history_action_for_button(unsigned button) {
  if (button == kBackButton) return HistoryAction::Back;
  if (button == kForwardButton) return HistoryAction::Forward;
  return HistoryAction::None;
}

void connect_history_shortcuts(WebKitWebView* widget, void* data) {
  g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key_press), data);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button), data);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(on_button), data);
}

}  // namespace zorvel::platform::gtk
