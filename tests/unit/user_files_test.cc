// The person's files: the download folder as xdg-user-dir finds it, a file's own name, and a move into
// the folder that never replaces or follows anything.
#include "base/user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "base/utf8.h"
#include "support/data_dir.h"

namespace zorvel::base {
namespace {

namespace fs = std::filesystem;

TEST(OwnFileName, KeepsOnlyTheFilesOwnName) {
  const std::pair<std::string, std::string> cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/cron.d/job", "job"},
      {"..\\..\\start.desktop", "start.desktop"},
      {"...", "download"},
      {"", "download"},
      {" .hidden ", "hidden"},
      {"名字.pdf", "名字.pdf"},
      {"cv\u202Efdp.exe", "cvfdp.exe"},  // a bidi override that would show the name reversed
      {"a\nb\tc\x7f.txt", "abc.txt"},    // control characters
      {"bad\xff\xfe.txt", "bad.txt"},    // bytes that are no UTF-8
      {"run.desktop", "run.desktop"},    // named as it is
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(own_file_name(in), out) << in;
  const std::string long_name = std::string(150, 'a') + std::string(60, 'b') + ".pdf";
  const std::string kept = own_file_name(long_name);
  EXPECT_LE(kept.size(), kMaxFileNameBytes);
  EXPECT_TRUE(kept.ends_with(".pdf")) << kept;
  const std::string wide = own_file_name(std::string(199, 'x') + "名名");
  EXPECT_TRUE(is_valid_utf8(wide)) << wide;  // cut on a character's boundary
  EXPECT_LE(wide.size(), kMaxFileNameBytes);
}

TEST(NumberedName, GoesBeforeTheExtension) {
  EXPECT_EQ(numbered_name("名字.pdf", 1), "名字 (1).pdf");
  EXPECT_EQ(numbered_name("notes", 2), "notes (2)");
  EXPECT_EQ(numbered_name("archive.tar.gz", 3), "archive.tar (3).gz");
}

TEST(DownloadFolder, AsXdgUserDirReadsIt) {
  testing::TempDataDir root;
  const std::string home = (root.root() / "home").string();
  const std::string config = (root.root() / "config").string();
  fs::create_directories(config);
  struct Case {
    const char* file;      // user-dirs.dirs in XDG_CONFIG_HOME; null: none
    const char* variable;  // XDG_DOWNLOAD_DIR; null: unset
    std::string expected;
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n", nullptr, home + "/下载"},
      {"# comment\nXDG_DOWNLOAD_DIR=\"/data/dl\"\n", "/elsewhere", "/data/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", nullptr, home + "/Downloads"},  // turned off: the home folder
      {"XDG_DOWNLOAD_DIR=\"relative\"\n", nullptr, home + "/Downloads"},
      {nullptr, "/var/dl", "/var/dl"},
      {nullptr, "$HOME/dl", home + "/dl"},
      {nullptr, nullptr, home + "/Downloads"},
  };
  for (const auto& c : cases) {
    fs::remove(fs::path(config) / "user-dirs.dirs");
    if (c.file) std::ofstream(fs::path(config) / "user-dirs.dirs") << c.file;
    MapEnv env(std::map<std::string, std::string>{{"HOME", home}, {"XDG_CONFIG_HOME", config}});
    if (c.variable) env.set("XDG_DOWNLOAD_DIR", c.variable);
    auto folder = download_folder(env);
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder->string(), c.expected) << (c.file ? c.file : "(no file)");
  }
  EXPECT_FALSE(download_folder(MapEnv(std::map<std::string, std::string>{{"HOME", "relative"}})));
}

// The move never replaces a file, nor writes through a link that stands at the name; it takes the
// next free number instead, and the file arrives without run bits.
TEST(PlaceFile, NeverReplacesNorFollows) {
  testing::TempDataDir root;
  const fs::path folder = root.root() / "Downloads";
  auto staging = make_staging_dir(folder);
  ASSERT_TRUE(staging) << staging.error();
  struct stat st {};
  ASSERT_EQ(::stat(staging->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(staging->filename().string().starts_with("."));

  const fs::path victim = root.root() / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, folder / "run.desktop");
  std::ofstream(folder / "run (1).desktop") << "mine";
  const fs::path staged = *staging / "file";
  std::ofstream(staged) << "[Desktop Entry]\n";
  ::chmod(staged.c_str(), 0777);

  auto placed = place_file(staged, folder, "run.desktop", 0644);
  ASSERT_TRUE(placed) << placed.error();
  EXPECT_EQ(*placed, "run (2).desktop");
  std::ifstream v(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(v), {}), "keep");
  ASSERT_EQ(::stat((folder / "run (2).desktop").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_FALSE(place_file(*staging / "missing", folder, "x", 0644));
}

}  // namespace
}  // namespace zorvel::base
