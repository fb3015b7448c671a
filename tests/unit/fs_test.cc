/*
 * Runs the file helpers against a real filesystem: whole-file writes, reads, folder creation, the
 * folder lock and the choice of data folder. The disk tests each get a new folder in dir_ from the
 * fixture, and several compare entries() with the exact names expected, so a leftover temporary
 * file fails them. Write failures come from an injected fault, a read-only folder or a missing
 * one, and where an old file existed it must still hold its old content. The data folder test
 * touches no disk and takes its variables from a map.
 */
#include "base/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cstdlib>

namespace zorvel::base {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed afterwards.
class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable string and
    // holds the real path only after the call.
    std::string tmpl = (fs::temp_directory_path() / "zorvel-fs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // A test may end while the folder is still read-only, and its entries could not be deleted
    // then, so the owner's rights come back first. The error_code overloads keep a failed cleanup
    // from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  // Names of everything in the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to be comparable with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(TempDir, WriteCreatesAndReplacesWholeFile) {
  const fs::path file = dir_ / "settings.json";
  ASSERT_TRUE(write_file_atomic(file, "{\"a\":1}").has_value());
  EXPECT_EQ(*read_text_file(file), "{\"a\":1}");
  // The mask leaves just the nine rwx bits, which must be exactly 0600: nothing for group or
  // others.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A shorter replacement leaves nothing of the longer old content.
  ASSERT_TRUE(write_file_atomic(file, "{}").has_value());
  EXPECT_EQ(*read_text_file(file), "{}");
  // Empty content is a valid write: the file must exist and be empty, not be missing.
  ASSERT_TRUE(write_file_atomic(file, "").has_value());
  EXPECT_EQ(*read_text_file(file), "");
  // 3 MiB plus 7 is 3145735 bytes, no multiple of a power-of-two buffer size, so losing a short
  // last piece would show.
  const std::string big(3 * 1024 * 1024 + 7, 'x');
  ASSERT_TRUE(write_file_atomic(file, big).has_value());
  EXPECT_EQ(*read_text_file(file), big);
  EXPECT_EQ(entries(), std::vector<std::string>{"settings.json"});  // no temporary file left
}

// Injects a failure at one step of the write after another and checks that the error is reported,
// the old text survives and the folder holds one name.
TEST_F(TempDir, FailureAtAnyStepKeepsOldFileAndLeavesNoTemp) {
  const fs::path file = dir_ / "fill-profile.json";
  ASSERT_TRUE(write_file_atomic(file, "old content").has_value());
  for (auto step :
       {AtomicWriteStep::CreateTemp, AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    {
      // The fault is confined to this inner block, so the checks after it and the next round start
      // without it.
      AtomicWriteFault fault(step);
      auto r = write_file_atomic(file, "new content that must not appear");
      EXPECT_FALSE(r.has_value());
    }
    EXPECT_EQ(*read_text_file(file), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"fill-profile.json"});
  }
  // With the fault gone, writing works again.
  ASSERT_TRUE(write_file_atomic(file, "new").has_value());
  EXPECT_EQ(*read_text_file(file), "new");
}

TEST_F(TempDir, ReadOnlyFolderFailsWithoutTouchingTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  const fs::path file = dir_ / "talks-fetch.json";
  ASSERT_TRUE(write_file_atomic(file, "old").has_value());
  // Without write permission on the folder no name can be created or renamed in it, yet the file
  // itself stays writable. A writer that opened the old file in place would therefore succeed here
  // and be caught.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(write_file_atomic(file, "new").has_value());
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(*read_text_file(file), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"talks-fetch.json"});
}

TEST_F(TempDir, WriteIntoMissingFolderFails) {
  EXPECT_FALSE(write_file_atomic(dir_ / "no-such" / "f.json", "x").has_value());
}

TEST_F(TempDir, ReadsTellMissingFromUnreadable) {
  const fs::path missing = dir_ / "missing.json";
  EXPECT_FALSE(read_text_file(missing).has_value());
  // The result has two layers: the outer one says whether the read went without error, the inner
  // one whether there was a file. A missing file is a success with nothing inside.
  auto r = read_file_if_exists(missing);
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->has_value());
  // A folder is not a readable file: an error, not "missing".
  EXPECT_FALSE(read_file_if_exists(dir_).has_value());
  // The explicit length of 4 keeps the NUL byte and what follows; without it the string would end
  // after "a".
  const std::string bytes("a\0b\xFF", 4);
  ASSERT_TRUE(write_file_atomic(dir_ / "b", bytes).has_value());
  EXPECT_EQ(**read_file_if_exists(dir_ / "b"), bytes);
}

TEST_F(TempDir, CreateDirAll) {
  const fs::path deep = dir_ / "a" / "b" / "attachments";
  ASSERT_TRUE(create_dir_all(deep).has_value());
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(create_dir_all(deep).has_value());  // existing: fine
  ASSERT_TRUE(write_file_atomic(dir_ / "file", "x").has_value());
  EXPECT_FALSE(create_dir_all(dir_ / "file").has_value());  // a file is in the way
  EXPECT_FALSE(create_dir_all(dir_ / "file" / "sub").has_value());
}

// One holder at a time, in this process as in any other; the lock goes with its holder, and a
// program started while it is held (the engine's processes, the system opener) never keeps it.
TEST_F(TempDir, FolderLockHasOneHolderAndNoProgramItStartsKeepsIt) {
  // The outer value tells whether the attempt itself worked; the inner one is empty when somebody
  // else holds the lock.
  auto first = FolderLock::try_take(dir_, "client.lock");
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(*first);
  EXPECT_EQ(fs::status(dir_ / "client.lock").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  auto second = FolderLock::try_take(dir_, "client.lock");
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_FALSE(*second) << "a second holder while the first lives";

  // The child's end of a close-on-exec pipe closes when it has started its program: from then on
  // only what it inherited across the start can hold the lock.
  int started[2];
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(started[1]);
  char byte;
  // read returns 0 only once no write end is open, which is why the parent closed its own copy
  // first; otherwise this loop would never end.
  while (::read(started[0], &byte, 1) > 0) {
  }
  ::close(started[0]);
  // Released while the child still runs, so a lock descriptor inherited by it would make the next
  // attempt come back empty.
  first->reset();
  // The outcome is checked only after the child has been killed and reaped, so a failed assertion
  // cannot leave it running.
  auto again = FolderLock::try_take(dir_, "client.lock");
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_TRUE(*again) << "the started program kept the lock";
}

// A folder that does not exist gives an error, not the empty result that means the lock is taken.
TEST_F(TempDir, FolderLockInAMissingFolderIsAnError) {
  auto taken = FolderLock::try_take(dir_ / "missing", "client.lock");
  EXPECT_FALSE(taken.has_value());
}

TEST(DataDir, FromEnvironment) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::optional<std::string> expected;  // none: error
    std::string why;
  };
  const std::string id(kAppIdentifier);
  // An unusable XDG_DATA_HOME falls through to HOME, but an unusable HOME is an error. For example
  // "rel/data" with HOME "/home/u" gives "/home/u/.local/share/" plus the identifier. The byte
  // 0xFF never occurs in UTF-8.
  const std::vector<Case> cases = {
      {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}, "/x/data/" + id, "XDG_DATA_HOME first"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/" + id, "HOME when XDG_DATA_HOME is unset"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/" + id, "empty XDG_DATA_HOME ignored"},
      {{{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/u"}},
       "/home/u/.local/share/" + id,
       "relative XDG_DATA_HOME ignored"},
      {{{"XDG_DATA_HOME", "/x/\xFF"}, {"HOME", "/home/u"}},
       "/home/u/.local/share/" + id,
       "XDG_DATA_HOME not UTF-8 ignored"},
      {{}, std::nullopt, "neither set"},
      {{{"HOME", ""}}, std::nullopt, "HOME empty"},
      {{{"HOME", "home/u"}}, std::nullopt, "HOME relative"},
      {{{"HOME", "/home/\xFF"}}, std::nullopt, "HOME not UTF-8"},
  };
  for (const auto& c : cases) {
    auto r = data_dir(MapEnv(c.vars));
    if (c.expected) {
      ASSERT_TRUE(r.has_value()) << c.why;
      EXPECT_EQ(r->string(), *c.expected) << c.why;
    } else {
      ASSERT_FALSE(r.has_value()) << c.why;
      EXPECT_EQ(r.error(), kNoDataDir) << c.why;
    }
  }
}

}  // namespace
}  // namespace zorvel::base
