#pragma once
// The labels of the client's window and web views, written once. The main window and its first web
// view (the service page with the tab strip) share one label; the profile tab has its own; employer
// tabs are the prefix followed by a number that is never reused within a run.
#include <string>
#include <string_view>

namespace zorvel::shell {

inline const std::string kMainLabel = "main";
inline const std::string kProfileLabel = "profile";
inline constexpr std::string_view kTabPrefix = "web-";

}  // namespace zorvel::shell
