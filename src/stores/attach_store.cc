#include "stores/attach_store.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/base64.h"
#include "base/fs.h"
#include "base/hex.h"
#include "base/sha256.h"
#include "base/time.h"
#include "base/url.h"
#include "base/utf8.h"

namespace zorvel::stores {

namespace {

constexpr uint64_t kMiB = 1'048'576;

const std::vector<KindRule>& kinds() {
  static const std::vector<KindRule> table{
      {"resume", {"pdf", "doc", "docx"}, 20 * kMiB},
      {"cert", {"pdf", "jpg", "jpeg", "png"}, 10 * kMiB},
      {"photo", {"jpg", "jpeg", "png"}, 5 * kMiB},
      {"life", {"jpg", "jpeg", "png"}, 5 * kMiB},
  };
  return table;
}

struct NamedExtension {
  std::string_view ext;
  ExtensionRule rule;
};
const std::vector<NamedExtension>& extensions() {
  using namespace std::string_view_literals;
  static const std::vector<NamedExtension> table{
      {"pdf", {"%PDF"sv, "application/pdf"}},
      {"doc", {"\xD0\xCF\x11\xE0"sv, "application/msword"}},
      {"docx", {"PK\x03\x04"sv, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
      {"jpg", {"\xFF\xD8\xFF"sv, "image/jpeg"}},
      {"jpeg", {"\xFF\xD8\xFF"sv, "image/jpeg"}},
      {"png", {"\x89PNG"sv, "image/png"}},
  };
  return table;
}

std::atomic<uint64_t> g_id_counter{0};

// One character of a name at `i`: a well-formed UTF-8 sequence, or a stray byte that stands for
// itself (a lone 0x85 counts as the C1 control it would be read as).
struct NameChar {
  std::string_view bytes;
  char32_t cp;
};
NameChar name_char(std::string_view s, size_t i) {
  const base::Utf8Step step = base::decode_utf8(s.substr(i));
  if (!step.well_formed()) return {s.substr(i, 1), static_cast<unsigned char>(s[i])};
  return {s.substr(i, step.length), step.cp};
}

bool safe_extension(std::string_view ext) {
  if (ext.empty()) return false;
  for (char c : ext) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

const KindRule* find_kind(std::string_view kind) {
  for (const auto& k : kinds()) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

ExtensionRule extension_rule(std::string_view ext) {
  for (const auto& e : extensions()) {
    if (e.ext == ext) return e.rule;
  }
  return {"", "application/octet-stream"};
}

bool signature_matches(std::string_view ext, std::string_view content) {
  for (const auto& e : extensions()) {
    if (e.ext == ext) return content.substr(0, e.rule.signature.size()) == e.rule.signature;
  }
  return false;
}

Result<fs::path> ensure_attach_dir(const fs::path& data_dir) {
  const fs::path dir = data_dir / kAttachDir;
  if (auto made = base::create_dir_all(dir); !made) return fail("无法创建附件目录：" + made.error());
  return dir;
}

Result<std::vector<AttachEntry>> load_attach_index(const fs::path& data_dir) {
  const fs::path path = data_dir / kAttachDir / kIndexFile;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) return std::vector<AttachEntry>{};
  auto text = base::read_text_file(path);
  if (!text) return fail("无法读取附件索引：" + text.error());
  if (!base::is_valid_utf8(*text)) return fail("无法读取附件索引：stream did not contain valid UTF-8");
  auto entries = parse_attach_index(*text);
  if (!entries) return fail("附件索引损坏：" + entries.error());
  return entries;
}

Result<void> save_attach_index(const fs::path& data_dir, const std::vector<AttachEntry>& entries) {
  auto dir = ensure_attach_dir(data_dir);
  if (!dir) return fail(dir.error());
  auto written = base::write_file_atomic(*dir / kIndexFile, attach_index_text(entries));
  if (!written) return fail("无法写入附件索引：" + written.error());
  return {};
}

Result<std::vector<std::string>> read_attachment_chunks(const fs::path& data_dir, const std::string& id) {
  auto entries = load_attach_index(data_dir);
  if (!entries) return fail(entries.error());
  const AttachEntry* entry = nullptr;
  for (const auto& e : *entries) {
    if (e.id == id) {
      entry = &e;
      break;
    }
  }
  if (!entry) return fail("附件不存在");
  auto path = attachment_file_path(data_dir, entry->id, entry->name);
  if (!path) return fail("无法读取附件文件：the index entry names no file in the attachment folder");
  std::ifstream in(*path, std::ios::binary);
  if (!in) return fail("无法读取附件文件：" + std::string(std::strerror(errno)));
  std::vector<std::string> chunks;
  std::string buffer(kReadChunk, '\0');
  for (;;) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<size_t>(in.gcount());
    if (n > 0) chunks.push_back(base::base64_encode(std::string_view(buffer.data(), n)));
    if (in.eof()) break;
    if (!in) return fail("无法读取附件文件：read failed");
  }
  return chunks;
}

std::string new_random_id(base::Clock& clock, std::string_view data) {
  const base::WallTime now = clock.wall_now();
  unsigned __int128 t = 0;
  if (now.secs >= 0) t = static_cast<unsigned __int128>(now.secs) * 1'000'000'000u + now.nanos;
  const uint64_t c = g_id_counter.fetch_add(1);
  std::string input;
  for (int i = 0; i < 16; ++i) input.push_back(static_cast<char>(static_cast<uint8_t>(t >> (8 * i))));
  for (int i = 0; i < 8; ++i) input.push_back(static_cast<char>(static_cast<uint8_t>(c >> (8 * i))));
  input.append(data);
  const base::Sha256Digest digest = base::sha256(input);
  return base::hex_lower(std::span<const uint8_t>(digest.data(), 16));
}

std::string sanitize_file_name(std::string_view name, size_t limit) {
  std::string out;
  size_t kept = 0;
  for (size_t i = 0; i < name.size() && kept < limit;) {
    const auto [ch, cp] = name_char(name, i);
    i += ch.size();
    if (cp == '/' || cp == '\\' || cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) continue;
    out.append(ch);
    ++kept;
  }
  return out;
}

// Lower-cases ASCII letters and the one character outside ASCII whose lower case is an ASCII letter,
// the Kelvin sign (U+212A, to "k"). Every other character is left as it is: the extension serves only
// to compare with the tables and to name a stored file, and both accept lower-case ASCII letters and
// digits only, so a character outside ASCII fails either way, whatever its lower case.
std::string attachment_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? name : name.substr(dot + 1);
  std::string out;
  for (size_t i = 0; i < ext.size();) {
    const std::string_view ch = name_char(ext, i).bytes;
    i += ch.size();
    if (ch == "\xE2\x84\xAA") {
      out.push_back('k');
    } else if (ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z') {
      out.push_back(static_cast<char>(ch[0] - 'A' + 'a'));
    } else {
      out.append(ch);
    }
  }
  return out;
}

bool is_attachment_id(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<fs::path> attachment_file_path(const fs::path& data_dir, std::string_view id, std::string_view name) {
  const std::string ext = attachment_extension(name);
  if (!is_attachment_id(id) || !safe_extension(ext)) return std::nullopt;
  return data_dir / kAttachDir / (std::string(id) + "." + ext);
}

std::string added_time(base::WallTime t) {
  if (t.secs < 0) t = {};
  const base::UtcDateTime u = base::utc_from_wall(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02u:%02u", static_cast<long long>(u.date.year), u.date.month,
                u.date.day, u.hour, u.minute);
  return buf;
}

UploadsGuard lock_uploads() {
  static std::mutex mu;
  static UploadTable table;
  return UploadsGuard(mu, table);
}

PendingFiles::~PendingFiles() {
  for (const auto& m : marks_) {
    std::error_code ec;
    fs::remove(m, ec);
  }
}

Result<void> PendingFiles::mark(const fs::path& path) {
  const fs::path m = path.parent_path() / (kPendingPrefix + path.filename().string());
  if (auto made = base::create_empty_file(m); !made) return made;
  marks_.push_back(m);
  return {};
}

void tidy_after_abrupt_end(const fs::path& data_dir) {
  std::error_code ec;
  // Half-written temporary files of the profile and settings stores.
  for (const char* file : {".fill-profile.json.tmp-", ".settings.json.tmp-"}) {
    for (auto it = fs::directory_iterator(data_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (it->path().filename().string().rfind(file, 0) == 0) fs::remove(it->path(), ec);
    }
    ec.clear();
  }
  const fs::path dir = data_dir / kAttachDir;
  std::vector<fs::path> backups, marks;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code rm;
    if (name.rfind(kUploadPrefix, 0) == 0 || name.rfind(".index.json.tmp-", 0) == 0) {
      fs::remove(it->path(), rm);
    } else if (name.rfind(kBackupPrefix, 0) == 0) {
      backups.push_back(it->path());
    } else if (name.rfind(kPendingPrefix, 0) == 0) {
      marks.push_back(it->path());
    } else if (name.size() > 34 && name[0] == '.' && name.find(".tmp-") != std::string::npos &&
               is_attachment_id(name.substr(1, 32))) {
      fs::remove(it->path(), rm);  // a stored file's half-written temporary file
    }
  }
  if (backups.empty() && marks.empty()) return;
  // Nothing is taken from the folder while the index cannot be read: it may list any of its files.
  // A missing index is the empty library (a first commit cut short leaves its mark and no index).
  const bool have_index = fs::exists(dir / kIndexFile, ec);
  auto entries = load_attach_index(data_dir);
  if (!entries) return;  // keep every backup and mark until the index can be read again
  auto listed_at = [&](const fs::path& path) -> const AttachEntry* {
    for (const auto& e : *entries) {
      auto p = attachment_file_path(data_dir, e.id, e.name);
      if (p && *p == path) return &e;
    }
    return nullptr;
  };
  // A kept copy is there only while the index lists its path; without an index it stays.
  for (const auto& backup : backups) {
    if (!have_index) break;
    const fs::path path = dir / backup.filename().string().substr(std::string_view(kBackupPrefix).size());
    const AttachEntry* listed = listed_at(path);
    std::error_code op;
    bool new_bytes_listed = false;
    if (listed) {
      auto bytes = base::read_file_if_exists(path);
      new_bytes_listed =
          bytes && *bytes && (*bytes)->size() == listed->size && base::sha256_hex(**bytes) == listed->sha256;
    }
    if (listed && !new_bytes_listed) {
      fs::rename(backup, path, op);
    } else {
      fs::remove(backup, op);
    }
  }
  // A marked stored file that the index does not list: the new bytes of a commit that ended before its
  // index write, the old file of a replace to another extension, or the file of a delete, each cut
  // short after its index write. No one can reach it any more.
  for (const auto& m : marks) {
    const std::string stored = m.filename().string().substr(std::string_view(kPendingPrefix).size());
    const auto dot = stored.find('.');
    std::error_code op;
    if (dot == 32 && is_attachment_id(stored.substr(0, 32)) && safe_extension(stored.substr(33)) &&
        !listed_at(dir / stored)) {
      fs::remove(dir / stored, op);
    }
    fs::remove(m, op);
  }
}

}  // namespace zorvel::stores
