// The drawing mode of a web view, after the input method that serves it.
#include "platform/gtk/view_drawing.h"

#include <webkit2/webkit2.h>

#include <array>

namespace zorvel::platform::gtk {

namespace {

// GTK input-method contexts under which the engine's non-composited mode was seen to go on drawing a
// view after a page focused a text box (tests/e2e/input-method.test.mjs runs the case). GTK's X input
// method ("xim") is not among them: there the mode drew nothing more.
constexpr std::array<std::string_view, 1> kNonCompositedInputMethods = {"gtk-im-context-simple"};

}  // namespace

ViewDrawing drawing_for_input_method(std::string_view context_id) {
  for (std::string_view known : kNonCompositedInputMethods) {
    if (context_id == known) {
      return {false, "input method " + std::string(context_id) + " keeps the non-composited mode drawing"};
    }
  }
  std::string named = context_id.empty() ? "(none named)" : std::string(context_id);
  return {true, "input method " + named + " is not known to keep the non-composited mode drawing"};
}

std::string current_input_method() {
  GtkIMContext* probe = gtk_im_multicontext_new();
  // The context picks its module on first use; before that it names none.
  gtk_im_context_reset(probe);
  const char* id = gtk_im_multicontext_get_context_id(GTK_IM_MULTICONTEXT(probe));
  std::string context_id = id ? id : "";
  g_object_unref(probe);
  return context_id;
}

void apply_view_drawing(WebKitSettings* settings, const ViewDrawing& drawing) {
  webkit_settings_set_hardware_acceleration_policy(settings, drawing.composited
                                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace zorvel::platform::gtk
