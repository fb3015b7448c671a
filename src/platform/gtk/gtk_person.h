#pragma once
// What the person's own input allows a web view of the WebKitGTK shell, and what no page gets: the
// presses that count as the person's, downloads, the print dialog, permission requests, and the
// shell's notices over a view.
#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_shell_impl.h"

namespace zorvel::platform::gtk {

// Connects the press, print and permission signals of a new web view.
void connect_person_signals(WebKitWebView* widget, View* view);

// The press that counts now for the document the view shows (0: none): the latest one, while
// kPressActivation has not passed since it last moved.
PressId current_press(const View& view);

// A navigation the view asked about (hooks aside): one a person's gesture started is kept, with the
// press it came within, for a download of its address; one without removes those of its address.
void note_gesture(View& view, const std::string& uri, const NavigationSender& sender, bool gesture);

}  // namespace zorvel::platform::gtk
