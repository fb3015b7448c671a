#pragma once
// The read-out of the attachment library to the fill bundle in a tab: "attach-meta" (the list without
// content, to any tab) and "attach-get" (one attachment's bytes as base64 chunks, only to the active
// tab). The handlers are declared in shell/routes.h. Nothing is changed and nothing is logged.
//
// Threads: UI thread.
#include <string>

#include "base/json.h"
#include "stores/attach_store.h"

namespace zorvel::stores {

// The list item of an entry: id, kind, mime, name, note, size (no sha256, no added).
base::Json attach_meta_entry(const AttachEntry& entry);

}  // namespace zorvel::stores
