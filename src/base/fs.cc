#include "base/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace zorvel::base {
namespace fs = std::filesystem;
namespace {

constexpr int kNoFault = -1;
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
    *temp = dir / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter.fetch_add(1)));
    if (fault_at(AtomicWriteStep::CreateTemp, path)) return fail(errno_text("create", *temp, EACCES));
    int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return fail(errno_text("create", *temp, errno));
  }
  return fail("create " + temp->string() + ": no free temporary name");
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
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(errno_text("create", path, errno));
  if (::fchmod(fd, 0600) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(errno_text("chmod", path, err));
  }
  if (::close(fd) != 0) return fail(errno_text("close", path, errno));
  sync_dir(path);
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
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return fail("create folder " + path.string() + ": " + ec.message());
  if (!fs::is_directory(path, ec)) return fail("create folder " + path.string() + ": not a folder");
  return {};
}

Result<fs::path> data_dir(const Env& env) {
  if (auto xdg = absolute_var(env, "XDG_DATA_HOME")) return *xdg / kAppIdentifier;
  if (auto home = absolute_var(env, "HOME")) return *home / ".local" / "share" / kAppIdentifier;
  return fail(std::string(kNoDataDir));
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
