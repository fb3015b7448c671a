// What a page gets only for a press of the person's (downloads, the print dialog) on the fake
// backend: the decisions, and a download saved end to end into a download folder of the test's own.
#include "shell/person_asks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/user_files.h"
#include "support/data_dir.h"
#include "support/tabs_world.h"

namespace zorvel::shell {
namespace {

namespace fs = std::filesystem;

bool any_line_contains(const testing::TabsWorld& w, const std::string& text) {
  for (const auto& line : w.log.lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A client whose home folder is a fresh one, with an employer tab (web-0) on jobs.acme.test.
struct PersonWorld {
  testing::TempDataDir home;
  testing::TabsWorld w{{{"HOME", home.root().string()}}};
  PersonWorld() { open_tab(w.app, "https://jobs.acme.test/apply"); }
  fs::path downloads() const { return home.root() / "Downloads"; }
  // The tab's download handler, as the shell calls it.
  std::shared_ptr<platform::DownloadSink> download(const std::string& label, const std::string& url,
                                                   platform::PressId press, const std::string& referrer,
                                                   const std::string& document) {
    auto view = w.fake->webview(label);
    if (!view || !view->spec.handlers.on_download) return nullptr;
    return view->spec.handlers.on_download(platform::DownloadRequest{url, press, {referrer, document}});
  }
  // What the engine does with an accepted download: it writes the file where the sink says.
  void engine_writes(platform::DownloadSink& sink, const std::string& suggested, const std::string& bytes) {
    auto path = sink.destination(suggested);
    ASSERT_TRUE(path) << path.error();
    std::ofstream(*path, std::ios::binary) << bytes;
    ::chmod(path->c_str(), 0755);  // what a page's executable would ask for
    sink.finished();
  }
};

struct RefusalCase {
  const char* name;
  const char* label;
  const char* url;
  platform::PressId press;
  const char* referrer;
  const char* document;
  const char* refusal;  // the log line's reason
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DownloadRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Refused downloads write nothing, say why in the log (without the address's query) and tell the
// person on the page.
TEST_P(DownloadRefusal, NothingIsSavedAndThePageSaysSo) {
  const auto& c = GetParam();
  PersonWorld p;
  EXPECT_EQ(p.download(c.label, c.url, c.press, c.referrer, c.document), nullptr);
  EXPECT_TRUE(any_line_contains(p.w, std::string("download refused in ") + c.label + " "))
      << ::testing::PrintToString(p.w.log.lines());
  EXPECT_TRUE(any_line_contains(p.w, std::string(": ") + c.refusal)) << ::testing::PrintToString(p.w.log.lines());
  for (const auto& line : p.w.log.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  auto notices = p.w.fake->notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].first, c.label);
  EXPECT_TRUE(notices[0].second.text.starts_with(kRefusedNotice)) << notices[0].second.text;
  EXPECT_FALSE(fs::exists(p.downloads()));
}

constexpr const char* kTabPage = "https://jobs.acme.test/apply";
constexpr const char* kServicePage = "https://www.zorveljobs.com/jobs";

INSTANTIATE_TEST_SUITE_P(
    Downloads, DownloadRefusal,
    ::testing::Values(RefusalCase{"PageInTab", "web-0", "https://jobs.acme.test/run.desktop?secret=1", 0, kTabPage,
                                  kTabPage, "the page started it, not a person"},
                      RefusalCase{"PageBlobInTab", "web-0", "blob:https://jobs.acme.test/0d1e", 0, kTabPage, kTabPage,
                                  "the page started it, not a person"},
                      RefusalCase{"ForeignFrameInTab", "web-0", "https://ads.test/run.desktop", 1,
                                  "https://ads.test/frame", kTabPage, "not from the page's own document"},
                      RefusalCase{"NoReferrerInTab", "web-0", "https://jobs.acme.test/cv.pdf", 1, "", kTabPage,
                                  "not from the page's own document"},
                      // The engine sends no Referer for a blob: or data: download: a blob: address
                      // names its maker's origin, a data: one nothing.
                      RefusalCase{"ForeignBlobInTab", "web-0", "blob:https://ads.test/0d1e", 1, "", kTabPage,
                                  "not from the page's own document"},
                      RefusalCase{"DataWithoutReferrerInTab", "web-0", "data:text/plain,x", 1, "", kTabPage,
                                  "not from the page's own document"},
                      RefusalCase{"NotAWebFile", "web-0", "file:///etc/passwd", 1, kTabPage, kTabPage,
                                  "not a web address or a file the page made"},
                      RefusalCase{"ForeignFrameInService", "main", "https://ads.test/run.desktop", 1,
                                  "https://ads.test/frame", kServicePage, "not from the service page's own document"},
                      RefusalCase{"PageInService", "main", "https://www.zorveljobs.com/files/guide.pdf", 0,
                                  kServicePage, kServicePage, "the page started it, not a person"}),
    [](const auto& info) { return std::string(info.param.name); });

// The person's download is saved in the download folder under its own name, never replacing a file,
// without run bits, and the notice's click opens the folder. The engine's private folder is gone.
TEST(DownloadSaved, ThePersonsFileLandsWholeUnderItsOwnName) {
  PersonWorld p;
  fs::create_directories(p.downloads());
  std::ofstream(p.downloads() / "简历.pdf") << "older";
  for (platform::PressId press : {1, 2}) {
    auto sink = p.download("web-0", "https://jobs.acme.test/files/cv.pdf?secret=1", press, kTabPage, kTabPage);
    ASSERT_NE(sink, nullptr) << ::testing::PrintToString(p.w.log.lines());
    p.engine_writes(*sink, "../../简历.pdf", "new " + std::to_string(press));
  }
  EXPECT_EQ(read_all(p.downloads() / "简历.pdf"), "older");
  EXPECT_EQ(read_all(p.downloads() / "简历 (1).pdf"), "new 1");
  EXPECT_EQ(read_all(p.downloads() / "简历 (2).pdf"), "new 2");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(p.downloads())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 3u) << ::testing::PrintToString(names);  // no private folder left
  struct stat st {};
  ASSERT_EQ(::stat((p.downloads() / "简历 (1).pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0u);
  EXPECT_EQ(st.st_mode & 0022, 0u);

  auto notices = p.w.fake->notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[1].second.text.find("简历 (2).pdf"), std::string::npos) << notices[1].second.text;
  ASSERT_TRUE(p.w.fake->click_notice("web-0"));
  auto launched = p.w.fake->launched();
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].first, "xdg-open");
  EXPECT_EQ(launched[0].second, std::vector<std::string>{p.downloads().string()});
  for (const auto& line : p.w.log.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// A blob: or data: file the page made for the press is the person's too; a second download on the
// same press is refused, and a failed one leaves nothing behind.
TEST(DownloadSaved, OnePerPressAndNothingLeftOfAFailure) {
  PersonWorld p;
  auto first =
      p.download("web-0", "blob:https://jobs.acme.test/0d1e", 3, "", kTabPage);  // no Referer, as the engine sends
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(p.download("web-0", "data:text/plain,x", 3, kTabPage, kTabPage), nullptr);
  EXPECT_EQ(p.download("web-0", "data:text/plain,x", 2, kTabPage, kTabPage), nullptr);  // an earlier press
  EXPECT_TRUE(any_line_contains(p.w, "one download per press"));
  p.engine_writes(*first, ".hidden.desktop", "[Desktop Entry]\n");
  EXPECT_TRUE(fs::exists(p.downloads() / "hidden.desktop"));

  auto failing = p.download("web-0", "data:text/plain,x", 4, kTabPage, kTabPage);
  ASSERT_NE(failing, nullptr);
  auto path = failing->destination("part.txt");
  ASSERT_TRUE(path);
  std::ofstream(*path) << "half";
  failing->failed("network");
  failing.reset();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(p.downloads())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"hidden.desktop"});
  EXPECT_TRUE(p.w.fake->notices().back().second.text.starts_with(kFailedNotice));
}

// print() shows the dialog once per press of the person's, and a press spent by a download is spent.
TEST(Print, OnceForEachPressOfThePersons) {
  PersonWorld p;
  auto view = p.w.fake->webview("web-0");
  ASSERT_TRUE(view && view->spec.handlers.on_print);
  auto print = view->spec.handlers.on_print;
  EXPECT_FALSE(print(0));
  EXPECT_TRUE(print(1));
  EXPECT_FALSE(print(1));
  EXPECT_TRUE(print(2));
  ASSERT_NE(p.download("web-0", "https://jobs.acme.test/cv.pdf", 3, kTabPage, kTabPage), nullptr);
  EXPECT_FALSE(print(3));
  EXPECT_TRUE(any_line_contains(p.w, "print refused in web-0: no press of the person's"));
  EXPECT_TRUE(any_line_contains(p.w, "print refused in web-0: one print dialog per press"));
  // Each web view counts its own presses.
  auto main_view = p.w.fake->webview("main");
  ASSERT_TRUE(main_view);
  EXPECT_TRUE(on_print(p.w.app, "main", 1));
}

}  // namespace
}  // namespace zorvel::shell
