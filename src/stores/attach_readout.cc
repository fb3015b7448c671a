/*
 * Answers two requests from a web view: one for the descriptions of the listed attachments, one
 * for the content of a single attachment. Both load the index anew and reply by running a script
 * call in the fill bundle's own world. The description request gets one message. The content
 * request passes a row of checks, each of which can end it with an error message, and is then
 * answered by a numbered series of chunks.
 */
#include "stores/attach_readout.h"

#include "base/fs.h"
#include "platform/ui_thread.h"
#include "shell/bridge.h"
#include "shell/tabs.h"

namespace zorvel::stores {

namespace {

using base::Json;

// Every message for the fill bundle goes through here: the bundle lives in the client's own script
// world, where the page's scripts cannot see the attachment list or its bytes.
void send_to_fill_bundle(const platform::AppHandle& app, const std::string& label, const std::string& global,
                         const Json& message) {
  // The && drops the message without a script error when the bundle has not defined the global.
  shell::eval_in(app, label, "window." + global + "&&window." + global + "(" + base::to_script_json(message) + ");",
                 std::string(shell::kFillScriptWorld));
}

void send_attach_data(const platform::AppHandle& app, const std::string& label, const Json& message) {
  send_to_fill_bundle(app, label, "__zorvelAttachData", message);
}

// `req` is echoed so that the receiver can match the failure to its request. Only failures carry
// "ok"; chunk messages have no such key.
void send_attach_error(const platform::AppHandle& app, const std::string& label, const std::string& req,
                       const std::string& msg) {
  send_attach_data(app, label, Json{{"msg", msg}, {"ok", false}, {"req", req}});
}

// A missing parameter reads as an empty one, so one empty() test covers both.
std::string param(const base::QueryMap& query, const char* name) {
  auto it = query.find(name);
  return it == query.end() ? std::string() : it->second;
}

std::string active_label(const platform::AppHandle& app) {
  platform::require_ui_thread(app->shell(), "active_label");
  return app->state<shell::Tabs>().active;
}

// Kinds whose content may be sent. Entries of other kinds are still described by
// handle_attach_meta.
bool readable_kind(const std::string& kind) {
  return kind == "life" || kind == "cert" || kind == "photo" || kind == "resume";
}

}  // namespace

// Leaves out the checksum and the time added, so the bundle does not receive them.
Json attach_meta_entry(const AttachEntry& e) {
  return Json{{"id", e.id}, {"kind", e.kind}, {"mime", e.mime}, {"name", e.name}, {"note", e.note}, {"size", e.size}};
}

void handle_attach_meta(const platform::AppHandle& app, const std::string& label, const base::Url&,
                        const base::QueryMap&) {
  Json message;
  auto dir = base::data_dir(app->env());
  if (!dir) {
    message = Json{{"error", base::kNoDataDir}};
  } else if (auto entries = load_attach_index(*dir); !entries) {
    message = Json{{"error", entries.error()}};
  } else {
    // Set before the loop, so that an empty index is sent as [] and not as null. A failure is an
    // object with "error", which tells the two apart.
    message = Json::array();
    for (const auto& e : *entries) message.push_back(attach_meta_entry(e));
  }
  send_to_fill_bundle(app, label, "__zorvelAttachMeta", message);
}

void handle_attach_get(const platform::AppHandle& app, const std::string& label, const base::Url&,
                       const base::QueryMap& query) {
  const std::string req = param(query, "req");
  // Only the active tab may read content; a request from another gets an error, not silence.
  if (active_label(app) != label) return send_attach_error(app, label, req, "标签未激活");
  const std::string id = param(query, "id");
  if (id.empty()) return send_attach_error(app, label, req, "缺少 id");
  auto dir = base::data_dir(app->env());
  if (!dir) return send_attach_error(app, label, req, std::string(base::kNoDataDir));
  auto entries = load_attach_index(*dir);
  if (!entries) return send_attach_error(app, label, req, entries.error());
  auto it = std::find_if(entries->begin(), entries->end(), [&](const AttachEntry& e) { return e.id == id; });
  if (it == entries->end()) return send_attach_error(app, label, req, "附件不存在");
  // Tests the kind recorded in the index, not anything the request says.
  if (!readable_kind(it->kind)) return send_attach_error(app, label, req, "附件类型不可读");
  // The chunks are all in hand before the first is sent, so a read failure cannot follow a
  // half-sent series.
  auto chunks = read_attachment_chunks(*dir, id);
  if (!chunks) return send_attach_error(app, label, req, chunks.error());
  // Without this an attachment with no chunks would get no reply at all; now it gets one empty
  // chunk with seq 0 and "last" true.
  if (chunks->empty()) chunks->emplace_back();
  for (size_t j = 0; j < chunks->size(); ++j) {
    // With three chunks, seq runs 0, 1, 2 and "last" is true only for 2. Each chunk is moved out,
    // so the list is spent after the loop.
    send_attach_data(app, label,
                     Json{{"b64", std::move((*chunks)[j])},
                          {"last", j + 1 == chunks->size()},
                          {"mime", it->mime},
                          {"name", it->name},
                          {"req", req},
                          {"seq", j}});
  }
}

}  // namespace zorvel::stores
