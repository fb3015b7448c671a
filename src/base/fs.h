#pragma once
// Files of the data directory: whole-file writes that are never torn, reads, folders, and where the
// data directory is. Every file and folder these functions make is private, files 0600 and folders
// 0700, whatever the umask: the profile, the attachments, the plans and the usage log are the
// student's own.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/env.h"
#include "base/result.h"

namespace zorvel::base {

// Reverse-domain name of the application; it names the data directory.
inline constexpr std::string_view kAppIdentifier = "com.zorveljobs.desktop";

// The error text when no data directory can be found.
inline constexpr std::string_view kNoDataDir = "app data dir unavailable";

// Replaces the whole file at `path` with `bytes`: the bytes go to a new temporary file in the same
// folder, which is flushed to disk and renamed over `path`. On any failure the old file (if any) is
// untouched and the temporary file is gone. The folder must exist.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Whether `name` is the name write_file_atomic gives the temporary file of a file named `target` in
// the same folder: "." + target + ".tmp-<pid>-<n>", pid and n decimal.
bool is_atomic_write_temp(std::string_view name, std::string_view target);
// Removes the temporary files of write_file_atomic that a process which died mid-write left in the
// folder `dir`, for the target names `is_target` accepts; every other file stays. Failures (no
// folder, a file that cannot be removed) are ignored.
void remove_atomic_write_temps(const std::filesystem::path& dir,
                               const std::function<bool(std::string_view)>& is_target);

// Creates the file at `path` empty, or truncates the file there (and makes it private); the folder
// entry is synced to disk before it returns. The folder must exist.
Result<void> create_empty_file(const std::filesystem::path& path);

// Appends `bytes` to the file at `path` in one write, creating it when missing. The folder must exist.
Result<void> append_to_file(const std::filesystem::path& path, std::string_view bytes);

// The whole file. An error when it is missing or cannot be read.
Result<std::string> read_text_file(const std::filesystem::path& path);
// As read_text_file, but a missing file is nullopt rather than an error.
Result<std::optional<std::string>> read_file_if_exists(const std::filesystem::path& path);

// Creates the folder and its missing parents (each 0700); an existing folder is success and keeps
// its mode.
Result<void> create_dir_all(const std::filesystem::path& path);

// $XDG_DATA_HOME (when set, absolute and valid UTF-8) or else $HOME/.local/share (same conditions for
// HOME), joined with kAppIdentifier. Error kNoDataDir when neither is usable. Nothing is created.
Result<std::filesystem::path> data_dir(const Env& env);

// An exclusive hold on a folder: a lock (flock) on one file in it, kept while this object lives and
// let go when it goes or the process ends, however it ends. The file is opened close-on-exec, so no
// program the process starts (the engine's processes, the system opener) keeps the folder held.
class FolderLock {
 public:
  // Takes the lock on the file `name` in `dir` (created empty and private when missing; the folder
  // must exist). Nothing (an empty pointer) when another holder has it; an error when the file cannot
  // be opened or locked for another reason.
  static Result<std::unique_ptr<FolderLock>> try_take(const std::filesystem::path& dir, std::string_view name);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

// Sets the process's umask to 077, so that every file and folder made from here on, by this process
// and by the programs it starts (the engine's web and network processes among them), is private.
// Called first thing in main, before any thread or child exists.
void make_new_files_private();
// The umask the process had before make_new_files_private; none when it was never called. Programs
// the client starts for the user (the system opener) get it back.
std::optional<mode_t> inherited_umask();

// Tests only: the steps of write_file_atomic at which a failure can be injected.
enum class AtomicWriteStep { CreateTemp, Write, Sync, Rename };

// While alive, every write_file_atomic (process-wide) fails at `step` as if the system call had
// failed there, so tests can check that nothing is torn or left behind. With `only_file`, only writes
// of a file of that name fail.
class AtomicWriteFault {
 public:
  explicit AtomicWriteFault(AtomicWriteStep step, std::string only_file = "");
  ~AtomicWriteFault();
  AtomicWriteFault(const AtomicWriteFault&) = delete;
  AtomicWriteFault& operator=(const AtomicWriteFault&) = delete;
};

}  // namespace zorvel::base
