// Stand-ins for functions of the tab manager and the window events that start-up links against,
// until their own units are in the tree. Each does nothing. Delete this file when tabs.cc and
// window_events.cc arrive.
#include <string>

#include "platform/app.h"
#include "shell/tabs.h"

namespace zorvel::shell {

void on_main_window_event(const platform::AppHandle&, const std::string&, platform::WindowEvent&) {}
void on_main_new_window(const platform::AppHandle&, const std::string&) {}

}  // namespace zorvel::shell
