#pragma once
// The campus-talks state shared by the UI thread and the talks threads: the fingerprint of the last
// accepted talks list and the career site's session cookie, each under its own lock.
#include <mutex>
#include <optional>
#include <string>

#include "platform/app.h"

namespace zorvel::talks {

struct TalksFetch {
  std::mutex fingerprint_mu;
  std::string fingerprint;  // "" until set-up loads the stored one
  std::mutex cookie_mu;
  std::optional<std::string> cookie;  // the career site's "js_session", once read
};

// The fingerprint stored in talks-fetch.json, or "" when there is none. Any thread.
std::string load_talks_fingerprint(const platform::AppHandle& app);

}  // namespace zorvel::talks
