#include "shell/person_asks.h"

#include <filesystem>
#include <map>

#include "base/log.h"
#include "base/url.h"
#include "base/user_files.h"
#include "platform/ui_thread.h"
#include "shell/dispatch.h"
#include "shell/labels.h"
#include "shell/tabs.h"

namespace zorvel::shell {

namespace fs = std::filesystem;
using platform::AppHandle;

namespace {

void log_line(std::string_view text) { base::print_error_line(std::string("[desktop] ") + std::string(text)); }

// The file the engine writes inside the private folder.
constexpr std::string_view kStagedName = "file";

// The latest press of each web view that let a download or a print through: it and every earlier
// press are spent.
struct SpentPresses {
  std::map<std::string, platform::PressId> latest;
  // The press of the last print refusal logged per web view: a page that calls print() again and
  // again on one press (or none) gets one line, not one a call.
  std::map<std::string, platform::PressId> print_refusal_logged;
};

bool press_spent(const AppHandle& app, const std::string& label, platform::PressId press) {
  auto& spent = app->state_or_default<SpentPresses>().latest;
  auto it = spent.find(label);
  return it != spent.end() && press <= it->second;
}

void spend_press(const AppHandle& app, const std::string& label, platform::PressId press) {
  app->state_or_default<SpentPresses>().latest[label] = press;
}

std::string origin_of(const std::string& url) {
  auto parsed = base::parse_url(url);
  return parsed ? parsed->origin() : "null";
}

// Why the download is refused (log text, notice text), or none.
struct Refusal {
  const char* log;
  const char* notice;
};

// The address of the document that asked for the download: the navigation's Referer. The engine
// sends none for a blob: address; such an address carries the origin of the document that made it
// (the address inside it), which a frame of another origin cannot take. For a data: address without
// a Referer nothing tells who asked: empty.
std::string asker_of(const platform::DownloadRequest& request) {
  if (!request.sender.referrer.empty()) return request.sender.referrer;
  constexpr std::string_view kBlob = "blob:";
  if (request.url.starts_with(kBlob)) return request.url.substr(kBlob.size());
  return "";
}

std::optional<Refusal> refusal_of(const AppHandle& app, const std::string& label,
                                  const platform::DownloadRequest& request) {
  if (request.press == 0) return Refusal{"the page started it, not a person", "不是你的点击发起的"};
  const std::string asker = asker_of(request);
  const bool own_document = label == kMainLabel
                                ? sent_by_service(app, hook_sender({asker, request.sender.document}))
                                : origin_of(asker) != "null" && origin_of(asker) == origin_of(request.sender.document);
  if (!own_document) {
    return Refusal{
        label == kMainLabel ? "not from the service page's own document" : "not from the page's own document",
        "来自页面里的其他网站"};
  }
  if (press_spent(app, label, request.press)) return Refusal{"one download per press", "一次点击只能下载一个文件"};
  auto parsed = base::parse_url(request.url);
  if (!parsed || !(parsed->is_web() || parsed->scheme == "blob" || parsed->scheme == "data")) {
    return Refusal{"not a web address or a file the page made", "不是网页上的文件"};
  }
  return std::nullopt;
}

// How long a notice stays: one that can open the folder stays long enough to be reached.
constexpr std::chrono::milliseconds kNoticeShown{10000};
constexpr std::chrono::milliseconds kSavedNoticeShown{20000};

void notify(const AppHandle& app, const std::string& label, std::string text, std::function<void()> on_click = {}) {
  platform::Notice notice;
  notice.text = std::move(text);
  notice.shown = on_click ? kSavedNoticeShown : kNoticeShown;
  notice.on_click = std::move(on_click);
  (void)app->shell().show_notice(label, notice);
}

// One accepted download: the engine writes it into a private folder inside the download folder; once
// whole it is moved to its own name there. Whatever ends it otherwise, the private folder goes.
class SaveToDownloads final : public platform::DownloadSink {
 public:
  SaveToDownloads(const AppHandle& app, std::string label) : app_(app), label_(std::move(label)) {}
  ~SaveToDownloads() override { remove_staging(); }

  Result<std::string> destination(const std::string& suggested_name) override {
    auto app = app_.lock();
    if (!app) return fail("the client is closing");
    auto folder = base::download_folder(app->env());
    if (!folder) return fail(folder.error());
    auto staging = base::make_staging_dir(*folder);
    if (!staging) return fail(staging.error());
    folder_ = *folder;
    staging_ = *staging;
    name_ = base::own_file_name(suggested_name);
    return (staging_ / kStagedName).string();
  }

  void finished() override {
    auto app = app_.lock();
    if (!app || staging_.empty()) return;
    auto placed = base::place_file(staging_ / kStagedName, folder_, name_, base::saved_file_mode());
    remove_staging();
    if (!placed) {
      log_line("download failed in " + base::escape_for_log(label_) + ": " + base::escape_for_log(placed.error()));
      notify(app, label_, std::string(kFailedNotice) + name_);
      return;
    }
    log_line("download saved in " + base::escape_for_log(label_) + " to the download folder");
    std::weak_ptr<platform::App> weak = app_;
    notify(app, label_, std::string(kSavedNotice) + *placed + std::string(kOpenFolderHint),
           [weak, folder = folder_.string()] {
             auto live = weak.lock();
             if (!live) return;
             if (auto opened = live->shell().launch_process("xdg-open", {folder}); !opened) {
               log_line("open download folder failed: " + base::escape_for_log(opened.error()));
             }
           });
  }

  void failed(const std::string& why) override {
    remove_staging();
    auto app = app_.lock();
    if (!app) return;
    log_line("download failed in " + base::escape_for_log(label_) + ": " + base::escape_for_log(why));
    notify(app, label_, std::string(kFailedNotice) + (name_.empty() ? std::string("?") : name_));
  }

 private:
  void remove_staging() {
    if (staging_.empty()) return;
    std::error_code ec;
    fs::remove_all(staging_, ec);  // does not follow links
    staging_.clear();
  }

  std::weak_ptr<platform::App> app_;
  std::string label_;
  fs::path folder_;
  fs::path staging_;
  std::string name_;
};

}  // namespace

std::shared_ptr<platform::DownloadSink> on_download(const AppHandle& app, const std::string& label,
                                                    const platform::DownloadRequest& request) {
  platform::require_ui_thread(app->shell(), "on_download");
  if (auto refusal = refusal_of(app, label, request)) {
    log_line("download refused in " + base::escape_for_log(label) + " " + url_for_log(request.url) + ": " +
             refusal->log);
    notify(app, label, std::string(kRefusedNotice) + refusal->notice);
    return nullptr;
  }
  spend_press(app, label, request.press);
  log_line("download accepted in " + base::escape_for_log(label) + " " + url_for_log(request.url));
  return std::make_shared<SaveToDownloads>(app, label);
}

bool on_print(const AppHandle& app, const std::string& label, platform::PressId press) {
  platform::require_ui_thread(app->shell(), "on_print");
  const char* refusal = nullptr;
  if (press == 0) {
    refusal = "no press of the person's";
  } else if (press_spent(app, label, press)) {
    refusal = "one print dialog per press";
  }
  if (refusal) {
    auto& logged = app->state_or_default<SpentPresses>().print_refusal_logged;
    auto it = logged.find(label);
    if (it == logged.end() || it->second != press) {
      logged[label] = press;
      log_line("print refused in " + base::escape_for_log(label) + ": " + refusal);
    }
    return false;
  }
  spend_press(app, label, press);
  log_line("print dialog in " + base::escape_for_log(label));
  return true;
}

void add_person_handlers(const AppHandle& app, const std::string& label, platform::WebViewHandlers& handlers) {
  std::weak_ptr<platform::App> weak = app;
  handlers.on_download = [weak, label](const platform::DownloadRequest& request) {
    auto live = weak.lock();
    return live ? on_download(live, label, request) : nullptr;
  };
  handlers.on_print = [weak, label](platform::PressId press) {
    auto live = weak.lock();
    return live && on_print(live, label, press);
  };
  handlers.on_permission_refused = [label](const std::string& kind) {
    log_line("permission refused in " + base::escape_for_log(label) + ": " + base::escape_for_log(kind));
  };
}

}  // namespace zorvel::shell
