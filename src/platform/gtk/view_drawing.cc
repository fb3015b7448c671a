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

// The engine's switch between painting layers through GL and painting them with the CPU.
constexpr const char* kGpuPaintingFeature = "AcceleratedDrawing";

void set_feature(WebKitSettings* settings, const char* identifier, bool enabled) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::string_view(webkit_feature_get_identifier(feature)) == identifier) {
      webkit_settings_set_feature_enabled(settings, feature, enabled);
    }
  }
  webkit_feature_list_unref(features);
}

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
  if (drawing.composited) set_feature(settings, kGpuPaintingFeature, false);
}

}  // namespace zorvel::platform::gtk
