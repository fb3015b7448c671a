#pragma once
// Files the client saves for the person, in the person's own folders: where the download folder is,
// which name a saved file gets, and how it gets there without ever replacing or exposing a file.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/env.h"
#include "base/result.h"

namespace zorvel::base {

// The person's download folder, as xdg-user-dir DOWNLOAD reads it: XDG_DOWNLOAD_DIR of
// user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config), else the variable XDG_DOWNLOAD_DIR itself;
// a value of "$HOME/..." or an absolute path counts, one that names the home folder itself (the
// folder turned off) does not. Else $HOME/Downloads. Error when HOME is not an absolute path.
// Nothing is created.
Result<std::filesystem::path> download_folder(const Env& env);

// A name of the file's own from a name the engine or the page suggested: only what follows the last
// "/" or "\", as valid UTF-8, without control, bidi or line-separator characters, without leading
// dots and blanks or trailing blanks, at most kMaxFileNameBytes bytes (the stem shortened, the
// extension kept). "download" when nothing is left.
inline constexpr size_t kMaxFileNameBytes = 200;
std::string own_file_name(std::string_view suggested);

// The n-th other name for a name that is taken: "名字 (1).pdf" for n = 1 (the number goes before the
// extension; a name without one gets it at the end).
std::string numbered_name(std::string_view name, int n);

// A private folder (0700) in `folder`, with a name of its own that starts with a dot, for a file on
// its way. The folder is created when missing (0755 less the umask the client was started with).
Result<std::filesystem::path> make_staging_dir(const std::filesystem::path& folder);

// Moves the finished file `staged` into `folder` as `name`, or as the first numbered_name that is free
// (up to kMaxNumberedNames): the move never replaces a file and never follows a link at the new name
// (an atomic rename that refuses an existing name), so the file appears whole and only once it is
// whole. Its mode becomes `mode` (no run bits: a saved script or .desktop is not made runnable) before
// it appears. Returns the name it got; an error names the folder, never the file.
inline constexpr int kMaxNumberedNames = 999;
Result<std::string> place_file(const std::filesystem::path& staged, const std::filesystem::path& folder,
                               const std::string& name, mode_t mode);

// The mode of a saved file: 0644 less the umask the client was started with.
mode_t saved_file_mode();

}  // namespace zorvel::base
