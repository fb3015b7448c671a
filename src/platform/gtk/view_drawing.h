#pragma once
// How the engine draws a web view, chosen when the view is created. UI thread.
//
// Without a GPU the engine's non-composited mode is the light one: against its own compositing on
// software GL it saves about 40 % of a view's memory and a tenth of a second at start. But in that
// mode the engine stops drawing a view for good once a page focuses a text box while GTK's X input
// method serves the view (GTK's own choice under a Chinese locale when no module is named), and an
// input method module we have not seen may do the same. So the light mode is kept to the input
// methods seen to keep it drawing; under any other the view is composited (the engine's default).
//
// No GTK header here, so that tests of the rule need none either.
#include <string>
#include <string_view>

typedef struct _WebKitSettings WebKitSettings;

namespace zorvel::platform::gtk {

struct ViewDrawing {
  bool composited = true;
  std::string why;
};

// The drawing for a view served by the GTK input-method context `context_id` (GTK's context id,
// such as "gtk-im-context-simple" or "xim"; empty when GTK names none).
ViewDrawing drawing_for_input_method(std::string_view context_id);

// GTK's input-method context id for a text context created now (GTK_IM_MODULE, GTK's settings, then
// the locale's default), as the engine's own context will pick it: GTK makes that pick once for the
// process and makes it again only when its input-method setting changes.
std::string current_input_method();

// Applies `drawing` to a view's settings before its first load.
void apply_view_drawing(WebKitSettings* settings, const ViewDrawing& drawing);

}  // namespace zorvel::platform::gtk
