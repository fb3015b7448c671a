// The drawing mode a web view gets after the input method GTK picks for it: the engine's
// non-composited mode only under GTK's own input method, composited under any other. (GTK keeps its
// pick for the process, so the X input method's case is run in the real client: the end-to-end
// input-method test.)
#include <stdlib.h>

#include "platform/gtk/view_drawing.h"
#include "support/gui_harness.h"

namespace zorvel::testing {
namespace {

using platform::gtk::current_input_method;
using platform::gtk::drawing_for_input_method;

// On the test's main thread, which is GTK's: the shell is made (GTK initialised), its loop not running.
TEST_F(GuiTest, TheProbeNamesGtksOwnInputMethodWhenNoneIsNamed) {
  if (getenv("GTK_IM_MODULE") != nullptr) GTEST_SKIP() << "GTK_IM_MODULE is set in the test's environment";
  std::string id = current_input_method();
  EXPECT_EQ(id, "gtk-im-context-simple");
  EXPECT_FALSE(drawing_for_input_method(id).composited) << drawing_for_input_method(id).why;
}

TEST(ViewDrawing, AnInputMethodNotSeenIsComposited) {
  for (const char* id : {"", "ibus", "fcitx", "xim", "GTK-IM-CONTEXT-SIMPLE"}) {
    EXPECT_TRUE(drawing_for_input_method(id).composited) << id;
  }
  EXPECT_FALSE(drawing_for_input_method("gtk-im-context-simple").composited);
}

}  // namespace
}  // namespace zorvel::testing
