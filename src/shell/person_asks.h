#pragma once
// What a page may do only for a press of the person's on that page, and what it may never do: save a
// file (a download), show the print dialog, hold a permission. Every web view of the client (the
// service page, the profile tab, employer tabs) gets these handlers. UI thread only.
//
// A press (platform::PressId) is spent by the first download or print it lets through, like the
// page's transient activation that the engine consumes: one download or one print dialog per press.
#include <memory>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/shell.h"

namespace zorvel::shell {

// Sets on_download, on_print and on_permission_refused of `handlers` for web view `label`.
void add_person_handlers(const platform::AppHandle& app, const std::string& label, platform::WebViewHandlers& handlers);

// A download the engine is about to start in web view `label`. Saved (the sink that takes it) only
// when all of these hold, in this order, else refused with a log line and a notice on the page:
//   - a press of the person's on that page asked for it (not a page's script on its own);
//   - it came from the page's own document: in "main" the service's, elsewhere the web view's own
//     top document (not a frame of another origin inside it), as the navigation's Referer names it
//     (the engine sends none for a blob: or data: address: a blob: address names its maker's origin
//     itself, a data: one nobody, so a data: download without a Referer is refused);
//   - the press has let nothing else through yet;
//   - it is a web address, or a blob: or data: file the page made for that press.
// The file goes into the person's download folder (base::download_folder) under a name of its own
// (base::own_file_name of the engine's suggestion), never replacing a file; the engine writes it, with
// the web view's session, into a private folder beside it first. A notice tells where it went; a click
// on it opens the folder (xdg-open).
std::shared_ptr<platform::DownloadSink> on_download(const platform::AppHandle& app, const std::string& label,
                                                    const platform::DownloadRequest& request);

// print() of the page in web view `label`: the dialog only for a press of the person's that has let
// nothing else through, once per press.
bool on_print(const platform::AppHandle& app, const std::string& label, platform::PressId press);

// The notice texts.
inline constexpr std::string_view kSavedNotice = "已保存到下载文件夹：";
inline constexpr std::string_view kOpenFolderHint = "（点此打开所在文件夹）";
inline constexpr std::string_view kRefusedNotice = "已拦截本页的下载：";
inline constexpr std::string_view kFailedNotice = "下载未完成：";

}  // namespace zorvel::shell
