// The stores killed at random points: a child process saves profiles and settings and uploads,
// replaces and deletes attachments through the real actions without pause, and is killed with SIGKILL
// after a random delay; then the start-up tidying runs, as after a real crash, and every file must
// parse, the index must list only whole attachments (file present, size and SHA-256 as listed), and
// every stored file must be listed.
// The library carries over from one kill to the next, so recovery from every earlier kill is tested
// too. ZORVEL_CRASH_LOOPS sets the number of kills (150 here; the closing figures used more).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "base/fs.h"
#include "base/sha256.h"
#include "stores/attach_store.h"
#include "stores/profile_store.h"
#include "support/attach_client.h"
#include "support/data_dir.h"

namespace zorvel::stores {
namespace {

using testing::TempDataDir;

int loops() {
  const char* n = std::getenv("ZORVEL_CRASH_LOOPS");
  return n ? std::max(1, std::atoi(n)) : 150;
}

// The child: store operations in a loop until it is killed. Never returns.
[[noreturn]] void churn(const TempDataDir& dir, unsigned seed, int ready_fd) {
  testing::TabsWorld w(dir.env());
  testing::AttachClient c(w);
  base::MapEnv env(dir.env());
  std::mt19937 rng(seed);
  const char ready = 'r';
  (void)!::write(ready_fd, &ready, 1);
  for (uint64_t n = 0;; ++n) {
    w.fake->clear_evaluations();
    const int op = static_cast<int>(rng() % 6);
    if (op == 0) {
      base::Json profile{{"name", "n" + std::to_string(n)}, {"bio", std::string(20'000 + rng() % 50'000, 'x')}};
      (void)save_profile(env, profile);
    } else if (op == 1) {
      (void)save_fill_ai_setting(env, rng() % 2 == 0);
    } else {
      auto index = load_attach_index(dir.data());
      std::string bytes = "%PDF" + std::string(1000 + rng() % 400'000, static_cast<char>('a' + n % 26));
      std::string extra;
      const bool have = index && !index->empty();
      if (have && (op == 3 || index->size() >= 18)) {
        const auto& victim = (*index)[rng() % index->size()];
        if (rng() % 2 == 0) {
          c.act("action=attach-delete&id=" + victim.id);
          continue;
        }
        extra = "&replace=" + victim.id;
      }
      const bool docx = rng() % 3 == 0;
      if (docx) bytes = std::string("PK\x03\x04", 4) + bytes.substr(4);
      c.upload("resume", docx ? "r.docx" : "r.pdf", bytes, 64 * 1024, extra);
    }
  }
}

void expect_whole(const TempDataDir& dir, int loop) {
  SCOPED_TRACE("after kill " + std::to_string(loop));
  tidy_after_abrupt_end(dir.data());
  for (const char* file : {kProfileFile, kSettingsFile}) {
    if (!dir.exists(file)) continue;
    auto parsed = base::parse_json(dir.read(file));
    EXPECT_TRUE(parsed) << file << ": " << dir.read(file).substr(0, 80);
  }
  if (dir.exists(kSettingsFile)) {
    EXPECT_TRUE(read_fill_ai_setting(base::MapEnv(dir.env())).has_value());
  }
  auto index = load_attach_index(dir.data());
  ASSERT_TRUE(index) << index.error();
  for (const auto& e : *index) {
    auto path = attachment_file_path(dir.data(), e.id, e.name);
    ASSERT_TRUE(path);
    auto bytes = base::read_file_if_exists(*path);
    ASSERT_TRUE(bytes && *bytes) << "listed but missing: " << path->filename();
    EXPECT_EQ((*bytes)->size(), e.size) << path->filename();
    EXPECT_EQ(base::sha256_hex(**bytes), e.sha256) << path->filename();
  }
  std::vector<std::filesystem::path> listed;
  for (const auto& e : *index) listed.push_back(*attachment_file_path(dir.data(), e.id, e.name));
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(dir.data() / kAttachDir, ec)) {
    const std::string name = f.path().filename();
    EXPECT_FALSE(name.starts_with(".")) << "left after tidying: " << name;
    // Every stored file is one the index lists: a change cut short leaves no unreachable bytes.
    if (name != kIndexFile) {
      EXPECT_NE(std::find(listed.begin(), listed.end(), f.path()), listed.end()) << "unlisted after tidying: " << name;
    }
  }
}

TEST(StoreCrash, KilledAtRandomPointsLeavesEveryFileWhole) {
  TempDataDir dir;
  std::mt19937 rng(20261216);
  const int n = loops();
  for (int loop = 0; loop < n; ++loop) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const unsigned seed = rng();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      churn(dir, seed, fds[1]);
    }
    ::close(fds[1]);
    char ready = 0;
    ASSERT_EQ(::read(fds[0], &ready, 1), 1);
    ::close(fds[0]);
    ::usleep(static_cast<useconds_t>(rng() % 40'000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    expect_whole(dir, loop);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("[ crash ] %d kills, library of %zu attachments at the end\n", n,
              load_attach_index(dir.data()).value_or(std::vector<AttachEntry>{}).size());
}

}  // namespace
}  // namespace zorvel::stores
