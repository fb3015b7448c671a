#pragma once
// The campus-talks state shared by the UI thread and the talks threads: the fingerprint of the last
// talks list the service accepted and the career site's session cookie, each under its own lock, and
// the file that keeps the fingerprint across runs (talks-fetch.json in the data directory).
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"

namespace zorvel::talks {

struct TalksFetch {
  std::mutex fingerprint_mu;
  std::string fingerprint;  // guarded by fingerprint_mu; "" or 64 lower-case hex digits
  std::mutex cookie_mu;
  std::optional<std::string> cookie;  // guarded by cookie_mu; the career site's Cookie header text

  // One pull at a time (talks_sync.h): whether one runs, and whether a login retry asked, meanwhile,
  // for one more after it. Both guarded by pull_mu, which is never held with the two locks above.
  std::mutex pull_mu;
  bool pull_running = false;
  bool pull_again = false;
};

inline constexpr std::string_view kTalksFetchFile = "talks-fetch.json";

// The registered TalksFetch; fatal when it was never registered. Any thread.
TalksFetch& talks_fetch_state(const platform::AppHandle& app);

// Copies and replacements of the two fields, each under its own lock. Any thread.
std::string stored_fingerprint(const platform::AppHandle& app);
void store_fingerprint(const platform::AppHandle& app, std::string fingerprint);
std::optional<std::string> stored_cookie(const platform::AppHandle& app);
void store_cookie(const platform::AppHandle& app, std::optional<std::string> cookie);

// Whether `text` has the form of a talks fingerprint: exactly 64 lower-case hex digits. Only such a
// text is ever stored or loaded, so that a page cannot plant an arbitrary text in the file.
bool is_fingerprint(std::string_view text);

// Path of talks-fetch.json, or none when the data directory cannot be resolved.
std::optional<std::filesystem::path> talks_fetch_path(const platform::AppHandle& app);

// At start-up: removes the temporary files of talks-fetch.json that a run which ended in the middle
// of its write left in `data_dir`.
void tidy_talks_fetch(const std::filesystem::path& data_dir);

// The fingerprint stored in talks-fetch.json, or "" when there is none: a missing, unreadable,
// non-UTF-8 or non-JSON file, or a "fingerprint" member that is not a fingerprint, all read as "".
// Any thread.
std::string load_talks_fingerprint(const platform::AppHandle& app);

// Replaces talks-fetch.json with {"at":<now, whole seconds>,"fingerprint":<fingerprint>} (compact,
// no newline), through an atomic write; the data folder is created when missing. Every failure is
// ignored and nothing is logged. Any thread.
void save_talks_fetch(const platform::AppHandle& app, const std::string& fingerprint);

}  // namespace zorvel::talks
