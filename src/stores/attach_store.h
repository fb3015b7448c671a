#pragma once
// The attachment library's storage: the folder D/attachments, its index.json (one AttachEntry per
// attachment, in the library's order), the stored files <id>.<ext>, the upload files .tmp-<upload>,
// the kinds and extension tables, identifiers, file-name rules, the chunked read of a stored file, and
// the process-wide table of uploads in progress.
//
// Nothing is kept in memory but the upload table: every operation reads index.json afresh, every
// change rewrites it whole through a temporary file renamed over it. Failures are Chinese texts for
// the page; nothing is logged.
//
// Threads: the UI thread, except the upload table, which is reached only through lock_uploads().
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/result.h"

namespace zorvel::stores {

namespace fs = std::filesystem;

struct AttachEntry {
  std::string id;    // 32 lower-case hex digits; kept when the attachment is replaced
  std::string kind;  // "resume", "cert", "photo" or "life"
  std::string name;  // as given at upload, sanitised
  uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits of the stored bytes
  std::string mime;
  std::string added;  // UTC "YYYY-MM-DD HH:MM" of the first upload
  std::string note;   // at most 30 characters
  friend bool operator==(const AttachEntry&, const AttachEntry&) = default;
};

inline constexpr const char* kAttachDir = "attachments";
inline constexpr const char* kIndexFile = "index.json";
inline constexpr const char* kUploadPrefix = ".tmp-";
// A stored file kept aside while a replace with the same extension writes its new bytes (see
// replace_same_path in attach_actions.cc); "<id>.<ext>" follows it.
inline constexpr const char* kBackupPrefix = ".old-";
// An empty mark ".pending-<id>.<ext>" names a stored file that a commit, replace or delete in progress
// may leave unlisted if the process dies before the change is whole (see PendingFiles).
inline constexpr const char* kPendingPrefix = ".pending-";
inline constexpr size_t kReadChunk = 262'144;  // 256 KiB per base64 text
inline constexpr size_t kNameLimit = 100;
inline constexpr size_t kNoteLimit = 30;

struct KindRule {
  std::string_view kind;
  std::vector<std::string_view> extensions;  // in this order
  uint64_t size_limit;
};
struct ExtensionRule {
  std::string_view signature;  // the content's first bytes
  std::string_view mime;
};

const KindRule* find_kind(std::string_view kind);
// Every extension has a rule; one outside the table has no signature that matches and the media type
// "application/octet-stream".
ExtensionRule extension_rule(std::string_view ext);
bool signature_matches(std::string_view ext, std::string_view content);

// D/attachments, created with its missing ancestors; "无法创建附件目录：…" on failure.
Result<fs::path> ensure_attach_dir(const fs::path& data_dir);

// The index as read: no file is the empty list; "无法读取附件索引：…" when it cannot be read or is
// not UTF-8; "附件索引损坏：…" when the text is not a valid index (see parse_attach_index).
Result<std::vector<AttachEntry>> load_attach_index(const fs::path& data_dir);
// Writes the whole index (created or replaced, never torn). Failures: the folder's text, or
// "无法写入附件索引：…".
Result<void> save_attach_index(const fs::path& data_dir, const std::vector<AttachEntry>& entries);

// The strict reader of the index text: one JSON array, each element an object with each of the eight
// keys exactly once (other members skipped) or an array of exactly eight values in field order; the
// text fields strings, "size" an integer 0..2^64-1. The error describes the first fault and ends with
// "at line L column C".
Result<std::vector<AttachEntry>> parse_attach_index(std::string_view text);
// The index file's text: pretty with a two-space indent, members in field order, "[]" when empty,
// no final newline.
std::string attach_index_text(const std::vector<AttachEntry>& entries);

// The stored file of an entry as base64 texts of at most 256 KiB of bytes each, each padded by
// itself. "附件不存在" when no entry has the id; "无法读取附件文件：…" when the file cannot be read
// (also when the entry's id or extension could not name a file in the folder).
Result<std::vector<std::string>> read_attachment_chunks(const fs::path& data_dir, const std::string& id);

// 32 lower-case hex digits: SHA-256 over the wall clock in nanoseconds (16 bytes little-endian), a
// process-wide counter (8 bytes little-endian) and `data`; its first 16 bytes.
std::string new_random_id(base::Clock& clock, std::string_view data);
// Drops '/', '\' and control characters (U+0000..U+001F, U+007F..U+009F) and keeps at most `limit`
// characters. Invalid UTF-8 has been replaced before a name gets here; stray bytes are kept as they are.
std::string sanitize_file_name(std::string_view name, size_t limit);
// The text after the last '.', the whole name without one; lower-cased.
std::string attachment_extension(std::string_view name);
// D/attachments/<id>.<ext>, only when the id is 32 lower-case hex digits and the extension is made of
// lower-case ASCII letters and digits; otherwise none, so that no index text can name a path outside
// the folder.
std::optional<fs::path> attachment_file_path(const fs::path& data_dir, std::string_view id, std::string_view name);
bool is_attachment_id(std::string_view id);

// "YYYY-MM-DD HH:MM" in UTC; the epoch for a clock before it.
std::string added_time(base::WallTime t);

// ---- uploads in progress ----------------------------------------------------------------------

struct AttachUpload {
  fs::path temp_path;  // D/attachments/.tmp-<upload id>
  std::string kind;
  std::string extension;
  std::string name;
  std::string note;
  std::optional<std::string> replace;  // id of the attachment this upload replaces
  uint64_t declared_size = 0;
  uint64_t size_limit = 0;
  uint64_t next_seq = 0;
  uint64_t received = 0;
  uint64_t begun = 0;  // order of the starts, to find the oldest upload
};

// At most this many uploads are open at once; starting one more ends the oldest (its temporary file
// is removed), so abandoned uploads cannot pile up.
inline constexpr size_t kMaxOpenUploads = 16;

struct UploadTable {
  std::map<std::string, AttachUpload> uploads;
  uint64_t starts = 0;
};

class UploadsGuard {
 public:
  UploadsGuard(std::mutex& mu, UploadTable& table) : lock_(mu), table_(&table) {}
  UploadTable& table() { return *table_; }
  std::map<std::string, AttachUpload>& uploads() { return table_->uploads; }

 private:
  std::unique_lock<std::mutex> lock_;
  UploadTable* table_;
};

// The process-wide upload table, under its lock for as long as the guard lives.
UploadsGuard lock_uploads();

// ---- changes in progress ----------------------------------------------------------------------

// The stored files that one change of the library may leave unlisted: each is marked before the change
// touches it, and the marks go when this object does, once the change has ended either way. Only a
// process that dies in between leaves marks, and only marked files are ever removed by the start-up
// tidy, so a file that the index no longer names for any other reason (a name edited by hand, say)
// stays where it is.
class PendingFiles {
 public:
  PendingFiles() = default;
  ~PendingFiles();
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;
  // Marks the stored file at `path` (D/attachments/<id>.<ext>); the mark is on disk when this returns.
  // A failure is the I/O error's text, and nothing was marked.
  Result<void> mark(const fs::path& path);

 private:
  std::vector<fs::path> marks_;
};

// ---- start-up --------------------------------------------------------------------------------

// Tidies what an earlier run that ended abruptly may have left: upload files and half-written
// temporary files in the attachment folder and the data directory are removed; a stored file kept
// aside by a replace that did not finish is put back unless the index already lists the new bytes; a
// marked stored file (PendingFiles) goes unless the index lists it. No other stored file is touched,
// and nothing is taken from the folder while the index cannot be read. Nothing happens when the data
// directory or the folder does not exist.
void tidy_after_abrupt_end(const fs::path& data_dir);

}  // namespace zorvel::stores
