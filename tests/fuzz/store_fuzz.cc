// A seeded random mutator over the stores' real parsers and actions (the project's compilers give no
// libFuzzer for C++23 here). Each round takes a seed input, mutates it, and feeds it to one target:
//   index     the index reader; what it accepts must come back the same through the writer
//   library   index.json on disk, then list / meta / get / delete through the real dispatchers
//   upload    a hook query for the upload actions (begin, chunk, commit) through the real dispatchers
//   profile   fill-profile.json, settings.json and fill-ai.json read by their readers, and a
//             profile-page save merged into the stored profile
// Nothing may crash (build with sanitizers: see README), and no file may appear outside the data
// directory: the data directory sits in a private root beside a sentinel folder, and after every
// round the root holds nothing else.
//
//   zorvel_store_fuzz [--seconds N] [--rounds N] [--seed N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/json.h"
#include "fill/ai_config.h"
#include "shell/dispatch.h"
#include "shell/tabs.h"
#include "stores/attach_store.h"
#include "stores/profile_store.h"
#include "stores/profile_tab.h"
#include "stores/profile_tab.h"
#include "support/attach_client.h"
#include "support/data_dir.h"
#include "support/tabs_world.h"

namespace fs = std::filesystem;
using namespace zorvel;

namespace {

// Shared by the index seeds, the query seeds and the file the library rounds write, so that before
// mutation an index entry, a request and a stored file all name the same attachment.
const std::string kId = "0123456789abcdef0123456789abcdef";

// An entry has two shapes here: an object with named keys, or a bare array of the same values in
// the same order. Where a seed holds two entries, both carry kId, so the reader meets duplicate
// ids even without a mutation.
std::vector<std::string> index_seeds() {
  const std::string obj =
      R"({"id":")" + kId +
      R"(","kind":"resume","name":"简历.pdf","size":4,"sha256":"x","mime":"application/pdf","added":"2026-03-05 09:07","note":"n"})";
  const std::string arr = R"([")" + kId + R"(","photo","a.PNG",4,"","image/png","","\u2028"])";
  return {"[]", "[" + obj + "]", "[" + arr + "," + obj + "]", "[" + obj + ",{\"x\":[[{}]]," + obj.substr(1) + "]",
          " [\n" + arr + "\n] "};
}

// UP stands for an upload id and is replaced in main just before dispatch. The photo query tries
// to climb out of the folder: its name decodes to ../../x.png, and its size to +4, a number with a
// sign.
std::vector<std::string> query_seeds() {
  return {"action=attach-begin&kind=resume&name=a.pdf&size=8&note=n",
          "action=attach-begin&kind=photo&name=..%2F..%2Fx.png&size=%2B4&replace=" + kId,
          "action=attach-chunk&up=UP&seq=0&data=JVBERi0xLjc%3D",
          "action=attach-chunk&up=UP&seq=1&data=QR%3D%3D",
          "action=attach-commit&up=UP",
          "action=attach-delete&id=" + kId,
          "action=attach-get&req=1&id=" + kId,
          "action=attach-meta",
          "action=attach-list"};
}

// One pool serves three files, so a reader also gets the shapes meant for the others, and
// top-level values that are not objects, such as [1,2] or null.
std::vector<std::string> profile_seeds() {
  return {R"({"name":"张三","phone":13800000000,"edu":[{"school":"x"}]})",
          R"({"fill_ai":false,"theme":1})",
          R"({"channel":"proxy","timeout_s":30,"price":{"out":2},"enabled":true,"max_tokens":1e3})",
          "[1,2]",
          "\"x\"",
          "null",
          "{}"};
}

// Pieces that single-byte edits would seldom build: 18446744073709551616 is 2^64, one more than a
// uint64_t holds, and the byte 0xff occurs in no valid UTF-8 text.
const char* const kTokens[] = {"{",         "}",       "[",
                               "]",         ",",       ":",
                               "\"",        "\\",      "\\u",
                               "\\ud800",   "-",       "0",
                               "1.5",       "e9",      "18446744073709551616",
                               "null",      "true",    "%",
                               "%2F",       "%00",     "+",
                               "&",         "=",       "..",
                               "/",         "\xff",    "\xe2\x80\xa8",
                               "\"size\":", "\"id\":", "action=",
                               "&seq=",     "&up=UP"};

// Applies one to six edits, each to the result of the one before. The position at can equal
// s.size(), so an insert may append. Edits that index into s test for empty first, since an
// earlier erase can have emptied it and rng() % 0 is undefined.
std::string mutate(std::string s, std::mt19937_64& rng, const std::vector<std::string>& pool) {
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < edits; ++i) {
    const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 7) {
      case 0:  // flip a bit
        if (!s.empty()) s[rng() % s.size()] ^= static_cast<char>(1u << (rng() % 8));
        break;
      case 1:  // insert a random byte
        s.insert(at, 1, static_cast<char>(rng()));
        break;
      case 2:  // delete a range
        // At the very end there would be nothing to erase, so the start steps back by one: for abc
        // and at 3, it erases from 2 and removes c. A count past the end is cut by erase itself.
        if (!s.empty()) s.erase(at < s.size() ? at : s.size() - 1, 1 + rng() % 8);
        break;
      case 3:  // insert a token
        s.insert(at, kTokens[rng() % (sizeof kTokens / sizeof *kTokens)]);
        break;
      case 4: {  // splice another seed in
        const std::string& other = pool[rng() % pool.size()];
        const size_t from = other.empty() ? 0 : rng() % other.size();
        s.insert(at, other.substr(from, rng() % 64));
        break;
      }
      case 5:  // repeat a piece (deep nesting, long texts)
        if (!s.empty()) {
          const size_t from = rng() % s.size();
          // A piece of 1 to 4 bytes, repeated up to 199 times, adds at most 796 bytes; a lone [
          // repeated 150 times opens 150 nested arrays.
          const std::string piece = s.substr(from, 1 + rng() % 4);
          std::string run;
          for (size_t k = rng() % 200; k > 0; --k) run += piece;
          s.insert(at, run);
        }
        break;
      default:  // overwrite a byte with a digit
        if (!s.empty()) s[rng() % s.size()] = static_cast<char>('0' + rng() % 10);
    }
  }
  return s;
}

// Everything under `root` that is not inside `allowed` (the sentinel folder itself excepted).
std::vector<std::string> strays(const fs::path& root, const fs::path& allowed, const fs::path& sentinel) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path p = it->path();
    if (p == allowed || p == sentinel) continue;
    // The relative path tells inside from outside by its text: with allowed = /r/data, /r/data/a
    // gives a and /r/b gives ../b.
    const auto rel_allowed = p.lexically_relative(allowed).string();
    const auto rel_sentinel = p.lexically_relative(sentinel).string();
    if (!rel_allowed.starts_with("..")) continue;
    if (!rel_sentinel.starts_with("..") && p.filename() == "keep") continue;
    out.push_back(p.string());
  }
  return out;
}

struct Stats {
  uint64_t rounds = 0, index_ok = 0, actions = 0, profile = 0;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60;
  uint64_t rounds_limit = UINT64_MAX, seed = 1;
  // Options come in pairs of name and value; a last name without a value is ignored. Whichever
  // limit is met first, rounds or seconds, ends the run.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rounds")) rounds_limit = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  std::mt19937_64 rng(seed);
  base::LogCapture quiet;
  testing::TempDataDir dir;
  const fs::path sentinel = dir.root() / "sentinel";
  fs::create_directories(sentinel);
  std::ofstream(sentinel / "keep") << "outside the data directory";
  testing::TabsWorld w(dir.env());
  for (const char* label : {"web-1"}) {
    (void)w.fake->add_child_webview("main", {.label = label, .url = "https://jobs.test/"}, {0, 42}, {1, 1});
    shell::register_tab(w.app, label, "https://jobs.test/", "");
  }
  base::MapEnv env(dir.env());
  const auto indexes = index_seeds(), queries = query_seeds(), profiles = profile_seeds();
  std::vector<std::string> ups{"UP"};
  Stats st;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration<double>(seconds);
  while (st.rounds < rounds_limit && std::chrono::steady_clock::now() < deadline) {
    ++st.rounds;
    // The fake shell keeps scripts until told to drop them; without this they would pile up, and
    // the upload case would read ids again from earlier rounds.
    w.fake->clear_evaluations();
    switch (rng() % 4) {
      case 0: {
        const std::string text = mutate(indexes[rng() % indexes.size()], rng, indexes);
        if (auto entries = stores::parse_attach_index(text)) {
          ++st.index_ok;
          // Entries are compared, not texts, since the writer need not repeat the input's white
          // space. A refused text is a normal outcome; only an accepted one is checked.
          auto again = stores::parse_attach_index(stores::attach_index_text(*entries));
          if (!again || *again != *entries) {
            std::fprintf(stderr, "round trip lost the index: %s\n", text.c_str());
            return 1;
          }
        }
        break;
      }
      case 1: {
        // Both files are written anew, because an earlier round may have deleted the attachment or
        // the whole folder.
        dir.write("attachments/index.json", mutate(indexes[rng() % indexes.size()], rng, indexes));
        dir.write("attachments/" + kId + ".pdf", "%PDF");
        for (const char* q : {"action=attach-list", "action=attach-meta"}) {
          shell::dispatch_desktop_hook(
              w.app, *base::parse_url(std::string("https://www.zorveljobs.com/__desktop_hook__?") + q));
        }
        // Taking an id from what the reader accepted lets a mutated id reach get and delete; kId
        // serves when the index is refused or empty. form_encode keeps odd bytes of the id within
        // its one parameter.
        auto index = stores::load_attach_index(dir.data());
        const std::string id = index && !index->empty() ? (*index)[rng() % index->size()].id : kId;
        shell::dispatch_tab_hook(w.app, "web-1",
                                 *base::parse_url("https://jobs.test/__desktop_hook__?action=attach-get&req=1&id=" +
                                                  testing::form_encode(id)));
        shell::dispatch_desktop_hook(
            w.app, *base::parse_url("https://www.zorveljobs.com/__desktop_hook__?action=attach-delete&id=" +
                                    testing::form_encode(id)));
        st.actions += 4;
        break;
      }
      case 2: {
        // About one upload round in 50 starts without the attachment folder, so the actions also
        // run with the files of earlier uploads gone.
        if (rng() % 50 == 0) fs::remove_all(dir.data() / stores::kAttachDir);
        std::string q = mutate(queries[rng() % queries.size()], rng, queries);
        const std::string& up = ups[rng() % ups.size()];
        // Stepping past the replacement keeps the loop finite when the chosen id is UP itself, the
        // entry the list starts with. up refers into ups, so it must not be used after the
        // push_back below, which may move the elements.
        for (size_t at = q.find("UP"); at != std::string::npos; at = q.find("UP", at + up.size())) q.replace(at, 2, up);
        const std::string hook = "https://www.zorveljobs.com/__desktop_hook__?" + q;
        if (auto url = base::parse_url(hook)) {
          shell::dispatch_desktop_hook(w.app, *url);
          shell::dispatch_tab_hook(w.app, "web-1", *url);
          ++st.actions;
          // Keep the upload ids that begin gives, so chunks and commits reach live uploads.
          for (const auto& s : w.fake->scripts_for("main")) {
            // The marker is 6 characters long, so the id starts at at + 6; 32 characters are
            // taken, the length of kId.
            auto at = s.find("\"up\":\"");
            if (at != std::string::npos && ups.size() < 64) ups.push_back(s.substr(at + 6, 32));
          }
        }
        break;
      }
      default: {
        const std::string text = mutate(profiles[rng() % profiles.size()], rng, profiles);
        // Each file is picked one time in three: 1/3 for the first, then half of the remaining 2/3
        // for either of the others. All the readers run whichever file was written.
        const char* file = rng() % 3 == 0 ? "fill-profile.json" : rng() % 2 ? "settings.json" : "fill-ai.json";
        dir.write(file, text);
        auto profile = stores::load_profile(env);
        (void)stores::read_fill_ai_setting(env);
        (void)fill::load_fill_ai_config(env);
        if (auto parsed = base::parse_json(text)) {
          (void)fill::parse_fill_ai_config(*parsed);
          (void)stores::merge_profile_page_save(profile, *parsed);
        }
        stores::handle_profile_save(w.app, "main", base::parse_query_map("data=" + testing::form_encode(text)));
        (void)stores::save_fill_ai_setting(env, rng() % 2 == 0);
        ++st.profile;
        break;
      }
    }
    if (auto out = strays(dir.root(), dir.data(), sentinel); !out.empty()) {
      std::fprintf(stderr, "a file outside the data directory: %s\n", out[0].c_str());
      return 1;
    }
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Reached only when no round returned early. The casts match %llu, as uint64_t is unsigned long
  // on some platforms.
  std::printf(
      "store fuzz: %llu inputs in %.0f s (seed %llu): %llu index texts accepted and round-tripped, "
      "%llu actions, %llu profile/settings/AI files; no crash, nothing outside the data directory\n",
      static_cast<unsigned long long>(st.rounds), took, static_cast<unsigned long long>(seed),
      static_cast<unsigned long long>(st.index_ok), static_cast<unsigned long long>(st.actions),
      static_cast<unsigned long long>(st.profile));
  return 0;
}
