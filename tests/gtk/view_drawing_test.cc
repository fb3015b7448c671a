// The drawing mode a web view gets after the input method GTK picks for it: the engine's
// non-composited mode only under GTK's own input method, composited under the X input method and
// under whatever the environment names that GTK cannot find (GTK then falls back to its own).
#include <stdlib.h>

#include "platform/gtk/view_drawing.h"
#include "support/gui_harness.h"

namespace zorvel::testing {
namespace {

using platform::gtk::current_input_method;
using platform::gtk::drawing_for_input_method;

struct InputMethodCase {
  const char* name;
  const char* gtk_im_module;  // nullptr: unset
  const char* context_id;     // what GTK picks
  bool composited;
};

const InputMethodCase kCases[] = {
    {"none named", nullptr, "gtk-im-context-simple", false},
    {"GTK's X input method", "xim", "xim", true},
    {"a module GTK does not have", "no-such-input-method", "gtk-im-context-simple", false},
};

// Runs on the test's main thread, which is GTK's: the shell is made (GTK initialised) and its loop
// is not running.
TEST_F(GuiTest, ViewsAreCompositedUnlessGtksOwnInputMethodServesThem) {
  const char* saved = getenv("GTK_IM_MODULE");
  std::string kept = saved ? saved : "";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.gtk_im_module) {
      setenv("GTK_IM_MODULE", c.gtk_im_module, 1);
    } else {
      unsetenv("GTK_IM_MODULE");
    }
    std::string id = current_input_method();
    EXPECT_EQ(id, c.context_id);
    auto drawing = drawing_for_input_method(id);
    EXPECT_EQ(drawing.composited, c.composited) << drawing.why;
  }
  if (saved) {
    setenv("GTK_IM_MODULE", kept.c_str(), 1);
  } else {
    unsetenv("GTK_IM_MODULE");
  }
}

TEST(ViewDrawing, AnInputMethodNotSeenIsComposited) {
  for (const char* id : {"", "ibus", "fcitx", "xim", "GTK-IM-CONTEXT-SIMPLE"}) {
    EXPECT_TRUE(drawing_for_input_method(id).composited) << id;
  }
  EXPECT_FALSE(drawing_for_input_method("gtk-im-context-simple").composited);
}

}  // namespace
}  // namespace zorvel::testing
