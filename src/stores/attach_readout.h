#pragma once
// The read-out of the attachment library to the fill bundle in a tab: "attach-meta" (the list without
// content, to any tab) and "attach-get" (one attachment's bytes as base64 chunks, only to the active
// tab). Nothing is changed and nothing is logged.
//
// Threads: UI thread.
#include <string>

#include "base/json.h"
#include "base/url.h"
#include "platform/app.h"
#include "stores/attach_store.h"

namespace zorvel::stores {

// The list item of an entry: id, kind, mime, name, note, size (no sha256, no added).
base::Json attach_meta_entry(const AttachEntry& entry);

// "attach-meta" and "attach-get" of the fill bundle in tab `label`; replies in that tab.
void handle_attach_meta(const platform::AppHandle& app, const std::string& label, const base::Url& hook,
                        const base::QueryMap& query);
void handle_attach_get(const platform::AppHandle& app, const std::string& label, const base::Url& hook,
                       const base::QueryMap& query);

}  // namespace zorvel::stores
