/*
 * Picks the folder for saved files, turns a suggested name into a plain one and moves a finished
 * file to its place. The folder comes from the environment and user-dirs.dirs, the name from
 * own_file_name. A file waits in the folder that make_staging_dir makes inside the target folder,
 * so the last step is a rename and not a copy. place_file then sets the mode, syncs the contents
 * and claims the first free name.
 */
#include "base/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include "base/fs.h"
#include "base/utf8.h"

namespace zorvel::base {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFallbackName = "download";
constexpr std::string_view kStagingPrefix = ".zorvel-download-";
constexpr mode_t kSavedFileMode = 0644;
constexpr mode_t kMadeFolderMode = 0755;

std::optional<fs::path> absolute_path(const Env& env, const std::string& name) {
  EnvValue v = env.read(name);
  if (!v.is_set() || v.value.empty() || v.value.front() != '/') return std::nullopt;
  return fs::path(v.value);
}

// A value of user-dirs.dirs or of the variable: "$HOME", "$HOME/..." or an absolute path, in double
// quotes in the file. Backslash escapes keep the character that follows.
std::optional<fs::path> user_dir_value(std::string_view raw, const fs::path& home) {
  std::string value;
  bool quoted = !raw.empty() && raw.front() == '"';
  if (quoted) raw.remove_prefix(1);
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (quoted && c == '"') break;
    // The escaped character skips the quote test above, so an escaped quote joins the value
    // instead of ending it. A lone backslash at the end stays as it is.
    if (c == '\\' && i + 1 < raw.size()) c = raw[++i];
    value.push_back(c);
  }
  fs::path dir;
  if (value == "$HOME" || value.starts_with("$HOME/")) {
    // Joining with an absolute path would replace home, so the slash after $HOME is dropped first:
    // with home /home/u, "$HOME/Files" gives /home/u/Files.
    dir = home / fs::path(value.substr(5)).relative_path();
  } else if (!value.empty() && value.front() == '/') {
    dir = value;
  } else {
    return std::nullopt;
  }
  dir = dir.lexically_normal();
  // Normalising keeps a trailing slash, so "$HOME" and "$HOME/" both arrive here as "/home/u/";
  // without the slash they compare equal to the home folder below.
  if (dir.has_filename() == false) dir = dir.parent_path();
  fs::path home_norm = home.lexically_normal();
  if (!home_norm.has_filename()) home_norm = home_norm.parent_path();
  if (dir == home_norm) return std::nullopt;  // the folder turned off
  return dir;
}

std::string errno_text(const std::string& what, const fs::path& path, int err) {
  return what + " " + path.string() + ": " + std::strerror(err);
}

// Where the extension starts (the last dot that is not the first character), or npos.
size_t extension_at(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  return dot;
}

}  // namespace

Result<fs::path> download_folder(const Env& env) {
  auto home = absolute_path(env, "HOME");
  if (!home) return fail("no home folder (HOME is not an absolute path)");
  fs::path config = absolute_path(env, "XDG_CONFIG_HOME").value_or(*home / ".config");
  if (auto text = read_file_if_exists(config / "user-dirs.dirs"); text && *text) {
    std::istringstream lines(**text);
    std::optional<fs::path> found;
    for (std::string line; std::getline(lines, line);) {
      size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == '#') continue;
      std::string_view rest = std::string_view(line).substr(start);
      if (!rest.starts_with("XDG_DOWNLOAD_DIR=")) continue;
      // A later line with a refused value clears an earlier good one, and the search then goes on
      // to the variable.
      found = user_dir_value(rest.substr(17), *home);  // the last line of the name holds, as in the shell
    }
    if (found) return *found;
  }
  if (EnvValue v = env.read("XDG_DOWNLOAD_DIR"); v.is_set()) {
    if (auto dir = user_dir_value(v.value, *home)) return *dir;
  }
  return *home / "Downloads";
}

std::string own_file_name(std::string_view suggested) {
  std::string text = utf8_lossy(suggested);
  size_t cut = text.find_last_of("/\\");
  if (cut != std::string::npos) text.erase(0, cut + 1);
  std::string clean;
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    char32_t cp = next_code_point(text, i);
    if (is_log_escaped(cp) || cp == U'\uFFFD') continue;
    clean.append(text, start, i - start);
  }
  // Trimmed after the filter, because a dropped control character may have stood before a dot. A
  // name of dots alone, such as "..", ends up empty and gets the fallback.
  size_t first = clean.find_first_not_of(". \t");
  clean.erase(0, first == std::string::npos ? clean.size() : first);
  while (!clean.empty() && (clean.back() == ' ' || clean.back() == '\t')) clean.pop_back();
  if (clean.size() > kMaxFileNameBytes) {
    size_t ext_at = extension_at(clean);
    // An extension over 20 bytes, dot included, counts as part of the stem. With ".pdf" the stem
    // gets 196 bytes: 65 three-byte characters make 195 and a 66th would not fit, so the name ends
    // at 199 bytes.
    std::string ext = ext_at != std::string::npos && clean.size() - ext_at <= 20 ? clean.substr(ext_at) : "";
    std::string stem = clean.substr(0, clean.size() - ext.size());
    std::string kept;
    for (size_t i = 0; i < stem.size();) {
      size_t start = i;
      next_code_point(stem, i);
      if (kept.size() + (i - start) + ext.size() > kMaxFileNameBytes) break;
      kept.append(stem, start, i - start);
    }
    clean = kept + ext;
  }
  if (clean.empty()) return std::string(kFallbackName);
  return clean;
}

// The number comes on top of kMaxFileNameBytes: " (999)" turns 200 bytes into 206, still under the
// 255 that Linux file systems commonly allow. "a.tar.gz" becomes "a.tar (1).gz".
std::string numbered_name(std::string_view name, int n) {
  size_t ext_at = extension_at(name);
  std::string_view stem = ext_at == std::string_view::npos ? name : name.substr(0, ext_at);
  std::string_view ext = ext_at == std::string_view::npos ? std::string_view() : name.substr(ext_at);
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(ext);
}

mode_t saved_file_mode() { return kSavedFileMode & ~inherited_umask().value_or(022); }

Result<fs::path> make_staging_dir(const fs::path& folder) {
  // mkdir makes one level only, so the parent must exist. It also applies the process's current
  // umask, which may differ from the inherited one; the chmod then sets the exact mode. An
  // existing folder keeps its mode.
  if (::mkdir(folder.c_str(), kMadeFolderMode & ~inherited_umask().value_or(022)) == 0) {
    (void)::chmod(folder.c_str(), kMadeFolderMode & ~inherited_umask().value_or(022));
  } else if (errno != EEXIST) {
    return fail(errno_text("create folder", folder, errno));
  }
  std::string templ = (folder / (std::string(kStagingPrefix) + "XXXXXX")).string();
  if (::mkdtemp(templ.data()) == nullptr) return fail(errno_text("create a folder in", folder, errno));
  return fs::path(templ);
}

Result<std::string> place_file(const fs::path& staged, const fs::path& folder, const std::string& name, mode_t mode) {
  const int fd = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(errno_text("open", staged, errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file: " + staged.string());
  }
  // Done before the file gets its final name: the mask strips run and set-id bits, and the sync
  // puts the contents on disk before the name can point to them.
  if (::fchmod(fd, mode & 0666) != 0 || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(errno_text("prepare", staged, err));
  }
  ::close(fd);
  for (int n = 0; n <= kMaxNumberedNames; ++n) {
    const std::string candidate = n == 0 ? name : numbered_name(name, n);
    const fs::path target = folder / candidate;
    // The rename itself is the test for a free name; a separate check first would leave a gap in
    // which another process could take it.
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return candidate;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
      // A file system without the no-replace rename: a hard link refuses an existing name as well.
      if (::link(staged.c_str(), target.c_str()) == 0) {
        (void)::unlink(staged.c_str());
        return candidate;
      }
      err = errno;
    }
    // The folder, not the file's name: the name is the page's, and errors go to the log.
    if (err != EEXIST) return fail(errno_text("save into", folder, err));
  }
  return fail("no free numbered name in " + folder.string());
}

}  // namespace zorvel::base
