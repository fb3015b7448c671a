// The web-process extension: WebKit's UI-side policy signal cannot tell a sub-frame navigation from a
// top-level one, so sub-frame loads of hook paths are caught here, where the page's own address is
// known. Such a load is cancelled before any byte goes out and its URI is sent to the UI process as
// the user message "hook". Top-level loads are left alone: cancelling one here would replace the
// page with about:blank; the UI process decides those in its policy handler. The message carries the
// request's Referer too (see on_send_request).
#include <webkit2/webkit-web-extension.h>

#include <string_view>

#include "../hook_uri.h"  // the target has no include path of its own

namespace {

using zorvel::platform::gtk::is_hook_uri;
using zorvel::platform::gtk::kHookMessageName;
using zorvel::platform::gtk::without_fragment;

bool same_document(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  return without_fragment(a) == without_fragment(b);
}

// Runs in the web process for every request of the page, before it is sent. TRUE cancels it.
gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (!is_hook_uri(uri)) return FALSE;
  const char* page_uri = webkit_web_page_get_uri(page);
  // The page's own (provisional) address: a top-level navigation, or a top-level redirect whose
  // previous hop is the page's address.
  if (same_document(page_uri, uri)) return FALSE;
  if (redirected != nullptr && same_document(page_uri, webkit_uri_response_get_uri(redirected))) return FALSE;
  // With the request's Referer as it is now, in the sending document's own process: it names the
  // document that started the load, which the UI process may no longer be able to tell.
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  WebKitUserMessage* message =
      webkit_user_message_new(kHookMessageName, g_variant_new("(ss)", uri, referrer ? referrer : ""));
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               GVariant*) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
