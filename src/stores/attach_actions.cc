// Uploads arrive as numbered base64 chunks appended to a temporary file; the commit checks size and
// content signature and only then touches the library. The order of a commit's writes makes every
// step safe to fail, or to be cut short by the process dying:
// - a new attachment: its file, then the index (a file the index does not name is harmless);
// - a replace to another extension: the new file, the index, then the old file goes;
// - a replace with the same extension (same path): the old file is kept aside as .old-<id>.<ext>, the
//   new bytes take its place, the index follows, then the kept copy goes. Any failure puts the old
//   file back; after an abrupt end, start-up puts it back unless the index lists the new bytes.
// - a delete: the index first, then the file (a failed removal writes the old index back).
// Each stored file that a step may leave unlisted is marked first (PendingFiles), so that start-up
// removes it after an abrupt end, and removes no other file.
#include "stores/attach_actions.h"

#include "base/base64.h"
#include "base/fs.h"
#include "base/hex.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "shell/bridge.h"
#include "stores/attach_store.h"

namespace zorvel::stores {

namespace {

using base::Json;

std::string param(const base::QueryMap& query, const char* name) {
  auto it = query.find(name);
  return it == query.end() ? std::string() : it->second;
}

void remove_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string errno_text() { return std::strerror(errno); }

Json entry_json(const AttachEntry& e) {
  return Json{{"added", e.added}, {"id", e.id},     {"kind", e.kind},     {"mime", e.mime},
              {"name", e.name},   {"note", e.note}, {"sha256", e.sha256}, {"size", e.size}};
}

// The outcome of one action: the reply's "list" and "up" on success, or the failure text.
struct Outcome {
  Json list = nullptr;
  Json up = nullptr;
};
using ActionResult = Result<Outcome>;

ActionResult act_list(const fs::path& dir) {
  auto entries = load_attach_index(dir);
  if (!entries) return fail(entries.error());
  Json list = Json::array();
  for (const auto& e : *entries) list.push_back(entry_json(e));
  return Outcome{std::move(list), nullptr};
}

ActionResult act_begin(const platform::AppHandle& app, const fs::path& dir, const base::QueryMap& query) {
  const std::string kind = param(query, "kind");
  const std::string name = sanitize_file_name(param(query, "name"), kNameLimit);
  const uint64_t size = number_param(param(query, "size"));
  const std::string note = base::first_chars(param(query, "note"), kNoteLimit);
  std::optional<std::string> replace;
  if (auto r = param(query, "replace"); !r.empty()) replace = r;

  const KindRule* rule = find_kind(kind);
  if (!rule) return fail("格式不支持");
  if (size > rule->size_limit) return fail("文件太大（上限 " + limit_text_at_start(rule->size_limit) + "）");
  const std::string ext = attachment_extension(name);
  if (std::find(rule->extensions.begin(), rule->extensions.end(), ext) == rule->extensions.end()) {
    return fail("格式不支持");
  }
  auto entries = load_attach_index(dir);
  if (!entries) return fail(entries.error());
  if (replace) {
    bool listed = std::any_of(entries->begin(), entries->end(), [&](const AttachEntry& e) { return e.id == *replace; });
    if (!listed) return fail("要替换的附件不存在");
  } else if (entries->size() >= 20) {
    return fail("最多 20 个附件");
  }
  auto folder = ensure_attach_dir(dir);
  if (!folder) return fail(folder.error());
  const std::string up = new_random_id(app->clock(), name);
  const fs::path temp = *folder / (kUploadPrefix + up);
  if (auto made = base::create_empty_file(temp); !made) return fail("无法创建临时文件：" + made.error());
  auto guard = lock_uploads();
  auto& uploads = guard.uploads();
  if (uploads.size() >= kMaxOpenUploads) {
    auto oldest = std::min_element(uploads.begin(), uploads.end(),
                                   [](const auto& a, const auto& b) { return a.second.begun < b.second.begun; });
    remove_quietly(oldest->second.temp_path);
    uploads.erase(oldest);
  }
  uploads[up] =
      AttachUpload{temp, kind, ext, name, note, replace, size, rule->size_limit, 0, 0, guard.table().starts++};
  return Outcome{nullptr, up};
}

ActionResult act_chunk(const base::QueryMap& query) {
  const std::string up = param(query, "up");
  const uint64_t seq = number_param(param(query, "seq"));
  auto bytes = base::base64_decode_ignoring_pad_bits(param(query, "data"));
  if (!bytes) return fail("分块数据不是合法 base64");

  auto guard = lock_uploads();
  auto& uploads = guard.uploads();
  auto it = uploads.find(up);
  if (it == uploads.end()) return fail("上传不存在或已结束");
  AttachUpload& u = it->second;
  if (seq != u.next_seq) {
    const uint64_t expected = u.next_seq;
    remove_quietly(u.temp_path);
    uploads.erase(it);
    return fail("分块序号不连续（期望 " + std::to_string(expected) + "）");
  }
  const uint64_t total = u.received + bytes->size();
  if (total < u.received || total > u.size_limit || total > u.declared_size) {
    const std::string limit = limit_text_at_chunk(u.size_limit);
    remove_quietly(u.temp_path);
    uploads.erase(it);
    return fail("文件太大（上限 " + limit + "）");
  }
  // Appending to a file that must exist already: opened without O_CREAT.
  std::FILE* f = std::fopen(u.temp_path.c_str(), "r+b");
  if (!f) return fail("无法写入临时文件：" + errno_text());
  const bool written =
      std::fseek(f, 0, SEEK_END) == 0 && std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
  const std::string write_error = written ? "" : errno_text();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) return fail("无法写入临时文件：" + (written ? errno_text() : write_error));
  u.received = total;
  ++u.next_seq;
  return Outcome{};
}

// Replaces the stored file at `path` by `content` while keeping the old bytes aside, then saves the
// index; on any failure the old file is put back.
Result<void> replace_same_path(const fs::path& dir, const fs::path& path, std::string_view content,
                               const std::vector<AttachEntry>& entries) {
  const fs::path backup = path.parent_path() / (kBackupPrefix + path.filename().string());
  std::error_code ec;
  remove_quietly(backup);
  const bool had_old = fs::exists(path, ec);
  if (had_old) {
    fs::create_hard_link(path, backup, ec);
    if (ec) return fail("无法写入附件文件：" + ec.message());
  }
  auto put_back = [&] {
    std::error_code op;
    if (had_old) {
      fs::rename(backup, path, op);
    } else {
      fs::remove(path, op);
    }
  };
  if (auto written = base::write_file_atomic(path, content); !written) {
    remove_quietly(backup);
    return fail("无法写入附件文件：" + written.error());
  }
  if (auto saved = save_attach_index(dir, entries); !saved) {
    put_back();
    return saved;
  }
  remove_quietly(backup);
  return {};
}

ActionResult act_commit(const platform::AppHandle& app, const fs::path& dir, const base::QueryMap& query) {
  const std::string up = param(query, "up");
  AttachUpload u;
  {
    auto guard = lock_uploads();
    auto it = guard.uploads().find(up);
    if (it == guard.uploads().end()) return fail("上传不存在或已结束");
    u = std::move(it->second);
    guard.uploads().erase(it);
  }
  std::string content;
  if (auto read = base::read_file_if_exists(u.temp_path); read && *read) content = std::move(**read);
  if (content.size() != u.declared_size) {
    remove_quietly(u.temp_path);
    return fail("文件大小与声明不符（" + std::to_string(content.size()) + " != " + std::to_string(u.declared_size) +
                "）");
  }
  if (!signature_matches(u.extension, content)) {
    remove_quietly(u.temp_path);
    return fail("文件内容与扩展名不符");
  }
  auto entries = load_attach_index(dir);
  if (!entries) return fail(entries.error());

  std::string id, added;
  std::optional<fs::path> old_path;
  if (u.replace) {
    auto it = std::find_if(entries->begin(), entries->end(), [&](const AttachEntry& e) { return e.id == *u.replace; });
    if (it == entries->end()) return fail("要替换的附件不存在");
    id = it->id;
    added = it->added;
    old_path = attachment_file_path(dir, it->id, it->name);
    entries->erase(it);
  } else {
    // The clock and the counter keep ids apart in practice; a listed id is never taken again, so that a
    // clock set back cannot make a new attachment overwrite an old one's file.
    do {
      id = new_random_id(app->clock(), u.name);
    } while (std::any_of(entries->begin(), entries->end(), [&](const AttachEntry& e) { return e.id == id; }));
    added = added_time(app->clock().wall_now());
  }
  auto path = attachment_file_path(dir, id, u.name);
  if (!path) return fail("无法写入附件文件：the attachment id names no file in the attachment folder");
  entries->push_back(AttachEntry{id, u.kind, u.name, content.size(), base::sha256_hex(content),
                                 std::string(extension_rule(u.extension).mime), added, u.note});
  // Marked until the change is whole: the new file, and the old one of a replace to another extension.
  PendingFiles pending;
  if (old_path && *old_path == *path) {
    if (auto done = replace_same_path(dir, *path, content, *entries); !done) return fail(done.error());
  } else {
    for (const auto& touched : {std::optional<fs::path>(*path), old_path}) {
      if (!touched) continue;
      if (auto marked = pending.mark(*touched); !marked) return fail("无法写入附件文件：" + marked.error());
    }
    if (auto written = base::write_file_atomic(*path, content); !written) {
      return fail("无法写入附件文件：" + written.error());
    }
    if (auto saved = save_attach_index(dir, *entries); !saved) {
      remove_quietly(*path);
      return fail(saved.error());
    }
    if (old_path) remove_quietly(*old_path);
  }
  remove_quietly(u.temp_path);
  return Outcome{nullptr, id};
}

ActionResult act_delete(const fs::path& dir, const base::QueryMap& query) {
  const std::string id = param(query, "id");
  auto entries = load_attach_index(dir);
  if (!entries) return fail(entries.error());
  const std::vector<AttachEntry> before = *entries;
  auto it = std::find_if(entries->begin(), entries->end(), [&](const AttachEntry& e) { return e.id == id; });
  if (it == entries->end()) return fail("附件不存在");
  auto path = attachment_file_path(dir, it->id, it->name);
  entries->erase(it);
  PendingFiles pending;  // the file, from the index write until it is gone
  if (path) {
    if (auto marked = pending.mark(*path); !marked) return fail("无法删除附件文件：" + marked.error());
  }
  if (auto saved = save_attach_index(dir, *entries); !saved) return fail(saved.error());
  // A file that is already gone is no failure.
  std::error_code ec;
  if (path && fs::exists(fs::symlink_status(*path, ec)) && !ec && !fs::remove(*path, ec) && ec) {
    (void)save_attach_index(dir, before);
    return fail("无法删除附件文件：" + ec.message());
  }
  return Outcome{};
}

void reply_attach(const platform::AppHandle& app, const std::string& label, const Json& reply) {
  shell::eval_in(app, label, "window.__zorvelAttach&&window.__zorvelAttach(" + base::to_script_json(reply) + ");");
}

}  // namespace

uint64_t number_param(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

Json attach_ok_reply(std::string_view op, Json list, Json up) {
  return Json{{"list", std::move(list)}, {"msg", "ok"}, {"ok", true}, {"op", op}, {"up", std::move(up)}};
}

Json attach_error_reply(std::string_view op, std::string_view msg) {
  return Json{{"list", nullptr}, {"msg", msg}, {"ok", false}, {"op", op}, {"up", nullptr}};
}

std::string limit_text_at_start(uint64_t limit) { return std::to_string(limit / 1'048'576) + "MB"; }

std::string limit_text_at_chunk(uint64_t limit) {
  if (limit % 1'048'576 == 0) return limit_text_at_start(limit);
  return std::to_string(limit / 1024) + "KB";
}

void handle_attach_action(const platform::AppHandle& app, const std::string& reply_label, const std::string& action,
                          const base::QueryMap& query) {
  auto dir = base::data_dir(app->env());
  ActionResult result = fail(std::string(base::kNoDataDir));
  if (dir) {
    if (action == "attach-list") {
      result = act_list(*dir);
    } else if (action == "attach-begin") {
      result = act_begin(app, *dir, query);
    } else if (action == "attach-chunk") {
      result = act_chunk(query);
    } else if (action == "attach-commit") {
      result = act_commit(app, *dir, query);
    } else if (action == "attach-delete") {
      result = act_delete(*dir, query);
    } else {
      return;  // the dispatchers route no other action here
    }
  }
  reply_attach(app, reply_label,
               result ? attach_ok_reply(action, std::move(result->list), std::move(result->up))
                      : attach_error_reply(action, result.error()));
}

}  // namespace zorvel::stores
