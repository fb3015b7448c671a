#pragma once
// The history keys and mouse side buttons the shell maps itself in web views built with
// `history_shortcuts`: WebKitGTK on X11 reports Super to pages without metaKey and the side buttons
// as button 0, so the page's own shortcut listeners never see them. UI thread.
//
// No GTK header here, so that tests of the mapping need none either.

typedef struct _WebKitWebView WebKitWebView;

namespace zorvel::platform::gtk {

enum class HistoryAction { None, Back, Forward, Reload };

// GDK key values of the arrow keys (Latin-1 keys have their character code as key value).
inline constexpr unsigned kKeyLeft = 0xff51;
inline constexpr unsigned kKeyRight = 0xff53;

// A key press: its GDK key value and the modifiers held, Super and Meta as GDK's virtual modifiers.
struct HistoryKey {
  unsigned keyval = 0;
  bool shift = false, control = false, alt = false, super = false, meta = false;
};

// The action of a key press. Command is Super, or Meta: where Meta shares Alt's modifier, Alt is held
// too and the press is refused like any Alt combination.
//   Command+[ back, Command+] forward, Command+R (either case: Shift is not examined) reload, each
//   without Control and without Alt;
//   Alt+Left back, Alt+Right forward, without Control, Shift or Super (Meta is not examined: it may be
//   Alt itself).
HistoryAction history_action_for_key(const HistoryKey& key);

// The action of a mouse button: 8 (the first side button) back, 9 forward. No modifier is examined.
HistoryAction history_action_for_button(unsigned button);

// Connects the key and button handlers to the web view. They run before WebKit's own, carry out the
// action (back and forward only when there is history that way) and keep the event from the page.
// `data` is the handlers' data, for disconnecting them with the view's other handlers.
void connect_history_shortcuts(WebKitWebView* widget, void* data);

}  // namespace zorvel::platform::gtk
