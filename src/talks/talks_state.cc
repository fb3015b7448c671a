/*
 * Holds the accepted fingerprint and the cookie in memory, each behind its own mutex, and keeps
 * the fingerprint in a small JSON file as well. The getters return copies made under the lock, so
 * no reference to guarded text escapes it. Memory and file are handled by separate calls: loading
 * only returns the text, and saving takes it as an argument, so neither touches a lock.
 */
#include "talks/talks_state.h"

#include "base/fs.h"
#include "base/json.h"
#include "base/url.h"

namespace zorvel::talks {

TalksFetch& talks_fetch_state(const platform::AppHandle& app) { return app->state<TalksFetch>(); }

std::string stored_fingerprint(const platform::AppHandle& app) {
  auto& state = talks_fetch_state(app);
  std::lock_guard lock(state.fingerprint_mu);
  return state.fingerprint;
}

void store_fingerprint(const platform::AppHandle& app, std::string fingerprint) {
  auto& state = talks_fetch_state(app);
  std::lock_guard lock(state.fingerprint_mu);
  state.fingerprint = std::move(fingerprint);
}

std::optional<std::string> stored_cookie(const platform::AppHandle& app) {
  auto& state = talks_fetch_state(app);
  std::lock_guard lock(state.cookie_mu);
  return state.cookie;
}

void store_cookie(const platform::AppHandle& app, std::optional<std::string> cookie) {
  auto& state = talks_fetch_state(app);
  std::lock_guard lock(state.cookie_mu);
  state.cookie = std::move(cookie);
}

bool is_fingerprint(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    // Upper-case digits are refused because fingerprints are compared as exact text and the digest
    // is written in lower case.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void tidy_talks_fetch(const std::filesystem::path& data_dir) {
  // The filter limits the removal to leftovers of this one file; those of other files in the
  // folder stay.
  base::remove_atomic_write_temps(data_dir, [](std::string_view target) { return target == kTalksFetchFile; });
}

std::optional<std::filesystem::path> talks_fetch_path(const platform::AppHandle& app) {
  auto dir = base::data_dir(app->env());
  if (!dir) return std::nullopt;
  return *dir / kTalksFetchFile;
}

std::string load_talks_fingerprint(const platform::AppHandle& app) {
  auto path = talks_fetch_path(app);
  if (!path) return "";
  auto text = base::read_text_file(*path);
  if (!text || !base::is_valid_utf8(*text)) return "";
  auto doc = base::parse_json(*text);
  if (!doc || !doc->is_object()) return "";
  auto it = doc->find("fingerprint");
  if (it == doc->end() || !it->is_string()) return "";
  // get_ref needs the string check above. The reference points into doc, and the return copies the
  // text out before doc is destroyed.
  const auto& fingerprint = it->get_ref<const std::string&>();
  return is_fingerprint(fingerprint) ? fingerprint : "";
}

// The text is written unchecked, so callers test it with is_fingerprint first; a malformed one
// would read back as "".
void save_talks_fetch(const platform::AppHandle& app, const std::string& fingerprint) {
  auto path = talks_fetch_path(app);
  if (!path) return;
  base::Json doc = base::Json::object();
  // The loader does not read this member, only the fingerprint.
  doc["at"] = app->clock().wall_now().secs;
  doc["fingerprint"] = fingerprint;
  (void)base::create_dir_all(path->parent_path());  // a failure shows in the write below
  (void)base::write_file_atomic(*path, base::to_compact(doc));
}

}  // namespace zorvel::talks
