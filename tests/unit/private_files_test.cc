// Every file and folder the client makes in its data directory is the user's alone: files 0600,
// folders 0700, whatever umask the client was started with (one that grants everything, and one that
// would take the owner's own write bit). Each writer of the data directory runs for real on the fake
// backend, and the whole directory is checked afterwards; an upload also while it is in progress.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "base/fs.h"
#include "fill/ai_client.h"
#include "fill/ai_plan.h"
#include "stores/attach_store.h"
#include "stores/profile_store.h"
#include "support/attach_client.h"
#include "support/case_name.h"
#include "support/fill_service.h"  // run_as_worker
#include "support/fill_world.h"
#include "talks/talks_state.h"

namespace zorvel {
namespace {

namespace fs = std::filesystem;
using base::Json;
using testing::AttachClient;
using testing::FillWorld;

// Holds the process umask at the given mask until the scope ends. The umask belongs to the whole
// process, so files made on other threads are under it too. Scopes nest, because each destructor
// puts back the mask that its own constructor replaced.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Every path under `root`, `root` included, whose mode is not exactly 0600 (a file) or 0700 (a
// folder), with its mode; and how many paths were seen.
struct Walk {
  // Each entry is a relative path, a space and the four-digit octal mode, such as
  // "attachments/index.json 0644", so a failed comparison with the empty list names the culprits.
  std::vector<std::string> not_private;
  std::vector<std::string> seen;
};
// Checks the root first and then each entry before the iterator descends into it. A root that does
// not exist yields two empty lists, so a caller must also look at `seen` to know that something
// was there to check.
Walk walk(const fs::path& root) {
  Walk out;
  auto check = [&](const fs::path& p) {
    struct stat st {};
    // lstat looks at a symbolic link itself, not at its target; a link is neither a folder nor a
    // regular file, so the test below reports it whatever its mode.
    if (::lstat(p.c_str(), &st) != 0) return;
    const std::string rel = p == root ? "." : fs::relative(p, root).string();
    out.seen.push_back(rel);
    const mode_t want = S_ISDIR(st.st_mode) ? 0700 : 0600;
    // 07777 takes in the set-id and sticky bits as well, so a folder with mode 01700 is reported
    // too.
    if ((st.st_mode & 07777) != want || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
      char mode[16];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      out.not_private.push_back(rel + " " + mode);
    }
  };
  check(root);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    check(it->path());
  }
  return out;
}

// A prefix is enough because temporary names end in a part the test cannot know. Searching
// backwards from position 0 can match only at the start of the path.
bool has_prefix(const std::vector<std::string>& paths, const std::string& prefix) {
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return p.rfind(prefix, 0) == 0; });
}

const std::string kPdf = "%PDF-1.7 résumé";
// The bytes and "docx" are separate literals because a hex escape takes every hex digit after it:
// written together, the d would be read as part of \x04.
const std::string kDocx = std::string("PK\x03\x04", 4) + "docx";

struct Writer {
  const char* name;
  std::function<void(FillWorld&, AttachClient&)> write;
  std::vector<std::string> made;  // path prefixes the writer must have made, to show it ran
};
// googletest finds this overload by the argument's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const Writer& c, std::ostream* os) { *os << c.name; }

class MakesOnlyPrivateFiles : public ::testing::TestWithParam<Writer> {};
TEST_P(MakesOnlyPrivateFiles, WhateverTheUmask) {
  // With 0000 a file created as 0666 stays open to everyone. With 0277 even a request for 0600
  // gives 0400, and 0700 gives 0500, so a writer cannot get the exact mode from the creation call
  // alone.
  for (mode_t mask : {mode_t{0000}, mode_t{0277}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    // A fresh world for each mask, so files made under the first cannot hide or cause a failure
    // under the second.
    FillWorld f;
    AttachClient c(f.w);
    {
      ScopedUmask umask(mask);
      GetParam().write(f, c);
    }
    const Walk seen = walk(f.dir.data());
    EXPECT_EQ(seen.not_private, std::vector<std::string>{});
    // An ASSERT that fails inside a writer returns only from the writer, and an empty directory
    // has nothing wrong in it; these prefixes make sure that the walk saw real output.
    for (const auto& prefix : GetParam().made) EXPECT_TRUE(has_prefix(seen.seen, prefix)) << prefix;
  }
}

// An upload in progress, checked between its chunks: its temporary file and the folders.
void upload_in_progress(FillWorld& f, AttachClient& c) {
  // The declared size covers exactly the two chunks sent below. The upload is never committed
  // here, so the temporary file is still there when the test walks the directory after this
  // returns.
  const Json begun = c.begin("resume", "cv.pdf", kPdf.size() * 2);
  ASSERT_EQ(begun["ok"], true) << begun;
  ASSERT_EQ(c.chunk(begun["up"], 0, kPdf)["ok"], true);
  EXPECT_EQ(walk(f.dir.data()).not_private, std::vector<std::string>{}) << "after the first chunk";
  ASSERT_EQ(c.chunk(begun["up"], 1, kPdf)["ok"], true);
}

// Looked up again before each replace or delete, so the request names an entry the index holds at
// that moment; gives an empty id when the index cannot be loaded or has no entries.
std::string first_id(FillWorld& f) {
  auto index = stores::load_attach_index(f.dir.data());
  return index && !index->empty() ? (*index)[0].id : "";
}

void plan_cache_put(FillWorld& f, AttachClient&) {
  const Json put{
      {"op", "cache-put"},
      {"host", "jobs.example.com"},
      {"fp", "0123abcdEF"},
      {"outline", {{"fields", Json::array({{{"id", "f1"}, {"label", "姓名"}}})}, {"buttons", Json::array()}}},
      {"schema", {{"name", "text"}}},
      {"plan", {{"items", Json::array({{{"id", "f1"}, {"source", "name"}}})}}}};
  Json reply;
  testing::run_as_worker(f.w, [&] {
    reply = fill::ai_plan_request(f.w.app, testing::form_encode(base::to_compact(put)), "jobs.example.com");
  });
  EXPECT_EQ(reply, (Json{{"ok", true}}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MakesOnlyPrivateFiles,
    ::testing::Values(
        Writer{"an upload in progress", upload_in_progress, {"attachments/.tmp-"}},
        Writer{"a committed upload",
               [](FillWorld&, AttachClient& c) { EXPECT_EQ(c.upload("resume", "cv.pdf", kPdf)["ok"], true); },
               {"attachments/index.json"}},
        Writer{"replaces to the same and to another extension, and a delete",
               [](FillWorld& f, AttachClient& c) {
                 ASSERT_EQ(c.upload("resume", "cv.pdf", kPdf)["ok"], true);
                 ASSERT_EQ(c.upload("resume", "cv.pdf", kPdf + "2", 65536, "&replace=" + first_id(f))["ok"], true);
                 ASSERT_EQ(c.upload("resume", "cv.docx", kDocx, 65536, "&replace=" + first_id(f))["ok"], true);
                 ASSERT_EQ(c.upload("photo", "p.png", "\x89PNG")["ok"], true);
                 ASSERT_EQ(c.act("action=attach-delete&id=" + first_id(f))["ok"], true);
               },
               {"attachments/index.json"}},
        Writer{"an index an older client left readable by all, written again",
               [](FillWorld& f, AttachClient& c) {
                 {
                   // The inner scope ends before the upload, which therefore runs under the mask
                   // being tested again.
                   ScopedUmask older(022);
                   f.dir.write("attachments/index.json", "[]");
                 }
                 // Both folders are set to 0700 by hand, leaving the index file as the one thing
                 // whose old mode the upload has to correct.
                 fs::permissions(f.dir.data(), fs::perms::owner_all);
                 fs::permissions(f.dir.data() / "attachments", fs::perms::owner_all);
                 ASSERT_EQ(c.upload("resume", "cv.pdf", kPdf)["ok"], true);
               },
               {"attachments/index.json"}},
        Writer{"the profile and the settings",
               [](FillWorld& f, AttachClient&) {
                 base::MapEnv env(f.dir.env());
                 ASSERT_TRUE(stores::save_profile(env, Json{{"name", "林"}}));
                 ASSERT_TRUE(stores::save_fill_ai_setting(env, false));
               },
               {stores::kProfileFile, stores::kSettingsFile}},
        Writer{"a cached plan", plan_cache_put, {"fill-plans/"}},
        Writer{"the usage log",
               [](FillWorld& f, AttachClient&) {
                 fill::append_ai_usage(f.w.app, Json{{"ok", true}});
               },
               {"fill-ai-usage.jsonl"}},
        Writer{"the talks fetch",
               [](FillWorld& f, AttachClient&) { talks::save_talks_fetch(f.w.app, std::string(64, 'a')); },
               {"talks-fetch.json"}}),
    testing::CaseName());

}  // namespace
}  // namespace zorvel
