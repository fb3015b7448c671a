#include "base/fs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace zorvel::base {
namespace fs = std::filesystem;
namespace {

constexpr int kNoFault = -1;

// Files and folders of the client hold the student's private data: owner only.
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;
std::atomic<int> g_fault{kNoFault};

// Set while a fault is set (tests only, from the thread that sets the fault).
std::string g_fault_file;

bool fault_at(AtomicWriteStep step, const fs::path& path) {
  return g_fault.load() == static_cast<int>(step) && (g_fault_file.empty() || path.filename() == g_fault_file);
}

std::string errno_text(std::string_view what, const fs::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// Closes the descriptor and removes the temporary file; used on every failure path.
void discard_temp(int fd, const fs::path& temp) {
  if (fd >= 0) ::close(fd);
  ::unlink(temp.c_str());
}

Result<int> create_temp(const fs::path& path, fs::path* temp) {
  static std::atomic<unsigned> counter{0};
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Appended piece by piece: g++ 12's optimiser takes `"." + std::string&&` for an overlapping
    // copy (a false -Wrestrict), and the optimised builds treat warnings as errors too.
    std::string name = ".";
    name.append(path.filename().string()).append(".tmp-").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(counter.fetch_add(1)));
    *temp = dir / name;
    if (fault_at(AtomicWriteStep::CreateTemp, path)) return fail(errno_text("create", *temp, EACCES));
    int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile);
    if (fd >= 0) {
      // The umask may have taken bits from the mode or left it as it is; the file gets exactly 0600.
      if (::fchmod(fd, kPrivateFile) == 0) return fd;
      const int err = errno;
      discard_temp(fd, *temp);
      return fail(errno_text("chmod", *temp, err));
    }
    if (errno != EEXIST) return fail(errno_text("create", *temp, errno));
  }
  return fail("create " + temp->string() + ": no free temporary name");
}

// Opens (creating when `flags` say so) a file that is private, 0600, whatever the umask; a file that
// was there already is made private too. Links are not followed.
Result<int> open_private(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
  if (fd < 0) return fail(errno_text("open", path, errno));
  if (::fchmod(fd, kPrivateFile) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(errno_text("chmod", path, err));
  }
  return fd;
}

void sync_dir(const fs::path& path) {
  // Makes the rename itself durable; a failure here loses nothing already written, so it is ignored.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A usable base folder from a variable: set, valid UTF-8, non-empty and absolute.
std::optional<fs::path> absolute_var(const Env& env, const std::string& name) {
  EnvValue v = env.read(name);
  if (!v.is_set() || v.value.empty() || v.value.front() != '/') return std::nullopt;
  return fs::path(v.value);
}

}  // namespace

namespace {

constexpr std::string_view kTempInfix = ".tmp-";

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The target of a temporary file's name ("." + target + ".tmp-<pid>-<n>"); none for any other name.
std::optional<std::string_view> atomic_write_target(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  const size_t infix = name.rfind(kTempInfix);
  if (infix == std::string_view::npos || infix < 2) return std::nullopt;
  const std::string_view numbers = name.substr(infix + kTempInfix.size());
  const size_t dash = numbers.find('-');
  if (dash == std::string_view::npos || !all_digits(numbers.substr(0, dash)) || !all_digits(numbers.substr(dash + 1))) {
    return std::nullopt;
  }
  return name.substr(1, infix - 1);
}

}  // namespace

bool is_atomic_write_temp(std::string_view name, std::string_view target) {
  auto found = atomic_write_target(name);
  return found && *found == target;
}

void remove_atomic_write_temps(const fs::path& dir, const std::function<bool(std::string_view)>& is_target) {
  std::error_code ec;
  std::vector<fs::path> leftovers;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    auto target = atomic_write_target(name);
    std::error_code type;
    if (target && is_target(*target) && it->is_regular_file(type)) leftovers.push_back(it->path());
  }
  for (const auto& path : leftovers) fs::remove(path, ec);
}

Result<void> write_file_atomic(const fs::path& path, std::string_view bytes) {
  fs::path temp;
  auto fd = create_temp(path, &temp);
  if (!fd) return std::unexpected(fd.error());

  std::string_view left = bytes;
  while (!left.empty()) {
    ssize_t n = fault_at(AtomicWriteStep::Write, path) ? (errno = ENOSPC, -1) : ::write(*fd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      discard_temp(*fd, temp);
      return fail(errno_text("write", temp, err));
    }
    left.remove_prefix(static_cast<size_t>(n));
  }
  if (bytes.empty() && fault_at(AtomicWriteStep::Write, path)) {
    discard_temp(*fd, temp);
    return fail(errno_text("write", temp, ENOSPC));
  }
  if (fault_at(AtomicWriteStep::Sync, path) || ::fsync(*fd) != 0) {
    int err = fault_at(AtomicWriteStep::Sync, path) ? EIO : errno;
    discard_temp(*fd, temp);
    return fail(errno_text("sync", temp, err));
  }
  if (::close(*fd) != 0) {
    int err = errno;
    discard_temp(-1, temp);
    return fail(errno_text("close", temp, err));
  }
  if (fault_at(AtomicWriteStep::Rename, path) || ::rename(temp.c_str(), path.c_str()) != 0) {
    int err = fault_at(AtomicWriteStep::Rename, path) ? EACCES : errno;
    discard_temp(-1, temp);
    return fail(errno_text("rename", path, err));
  }
  sync_dir(path);
  return {};
}

Result<void> create_empty_file(const fs::path& path) {
  auto fd = open_private(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) return std::unexpected(fd.error());
  if (::close(*fd) != 0) return fail(errno_text("close", path, errno));
  sync_dir(path);
  return {};
}

Result<void> append_to_file(const fs::path& path, std::string_view bytes) {
  auto fd = open_private(path, O_WRONLY | O_CREAT | O_APPEND);
  if (!fd) return std::unexpected(fd.error());
  // One write: with O_APPEND each call's bytes land whole at the end, whatever other writers do.
  const ssize_t n = ::write(*fd, bytes.data(), bytes.size());
  const int err = errno;
  ::close(*fd);
  if (n < 0) return fail(errno_text("write", path, err));
  if (static_cast<size_t>(n) != bytes.size()) return fail(errno_text("write", path, ENOSPC));
  return {};
}

Result<std::optional<std::string>> read_file_if_exists(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return fail(errno_text("open", path, errno));
  }
  std::string out;
  char buf[64 * 1024];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return fail(errno_text("read", path, err));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(out));
}

Result<std::string> read_text_file(const fs::path& path) {
  auto r = read_file_if_exists(path);
  if (!r) return std::unexpected(r.error());
  if (!*r) return fail(errno_text("open", path, ENOENT));
  return std::move(**r);
}

Result<void> create_dir_all(const fs::path& path) {
  // The missing folders, outermost first; folders that exist already are left as they are.
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = path; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), kPrivateFolder) == 0) {
      // Exactly 0700, whatever the umask took from the mode.
      if (::chmod(it->c_str(), kPrivateFolder) != 0) return fail(errno_text("create folder", *it, errno));
    } else if (errno != EEXIST) {
      return fail(errno_text("create folder", *it, errno));
    }
  }
  if (!fs::is_directory(path, ec)) return fail("create folder " + path.string() + ": not a folder");
  return {};
}

Result<fs::path> data_dir(const Env& env) {
  if (auto xdg = absolute_var(env, "XDG_DATA_HOME")) return *xdg / kAppIdentifier;
  if (auto home = absolute_var(env, "HOME")) return *home / ".local" / "share" / kAppIdentifier;
  return fail(std::string(kNoDataDir));
}

Result<std::unique_ptr<FolderLock>> FolderLock::try_take(const fs::path& dir, std::string_view name) {
  const fs::path path = dir / name;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
  if (fd < 0) return fail(path.string() + ": " + std::strerror(errno));
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::unique_ptr<FolderLock>(new FolderLock(fd));
    const int err = errno;
    if (err == EINTR) continue;
    ::close(fd);
    if (err == EWOULDBLOCK) return std::unique_ptr<FolderLock>();
    return fail(path.string() + ": " + std::strerror(err));
  }
}

FolderLock::~FolderLock() { ::close(fd_); }

namespace {
std::atomic<int> g_inherited_umask{-1};
}  // namespace

void make_new_files_private() {
  const mode_t before = ::umask(077);
  int expected = -1;
  g_inherited_umask.compare_exchange_strong(expected, static_cast<int>(before));
}

std::optional<mode_t> inherited_umask() {
  const int mask = g_inherited_umask.load();
  if (mask < 0) return std::nullopt;
  return static_cast<mode_t>(mask);
}

AtomicWriteFault::AtomicWriteFault(AtomicWriteStep step, std::string only_file) {
  g_fault_file = std::move(only_file);
  g_fault.store(static_cast<int>(step));
}
AtomicWriteFault::~AtomicWriteFault() {
  g_fault.store(kNoFault);
  g_fault_file.clear();
}

}  // namespace zorvel::base
