/*
 * Turns JSON text into nlohmann::json trees and back, with parse errors returned as values and not
 * thrown. parse_json scans the raw text for its nesting first and only then lets the library build
 * the tree. The writers share one dump call and differ in its indent; the script form passes the
 * compact text through a byte-wise escaper. No state is kept between calls.
 */
#include "base/json.h"

namespace zorvel::base {
namespace {

// Deepest nesting in `text`, counting brackets outside strings. Stops early past `limit`.
int nesting_depth(std::string_view text, int limit) {
  // Text with unbalanced brackets gives only a rough count, which is enough: the parser rejects
  // such text afterwards.
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest > limit) return deepest;
        break;
      case ']':
      case '}': --depth; break;
      default: break;
    }
  }
  return deepest;
}

std::string dump(const Json& value, int indent) {
  // The replace handler matters: with the library's default handler, a string holding invalid
  // UTF-8 would make dump throw.
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Result<Json> parse_json(std::string_view text, int max_depth) {
  // nlohmann's parser itself is iterative, but the tree it builds is later walked recursively when
  // written; the depth is therefore checked before any tree is built.
  if (nesting_depth(text, max_depth) > max_depth) {
    return fail("JSON nested deeper than " + std::to_string(max_depth) + " levels");
  }
  try {
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  } catch (const Json::exception& e) {
    return fail(e.what());
  }
}

std::string to_compact(const Json& value) { return dump(value, -1); }

std::string to_pretty(const Json& value) { return dump(value, 2); }

std::string escape_line_separators(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size());
  for (size_t i = 0; i < json_text.size(); ++i) {
    // In UTF-8 the two separators are E2 80 A8 and E2 80 A9. Valid JSON can hold them only inside
    // strings, where the escape means the same character.
    if (json_text[i] == '\xE2' && i + 2 < json_text.size() && json_text[i + 1] == '\x80' &&
        (json_text[i + 2] == '\xA8' || json_text[i + 2] == '\xA9')) {
      out += json_text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out.push_back(json_text[i]);
    }
  }
  return out;
}

std::string to_script_json(const Json& value) { return escape_line_separators(to_compact(value)); }

const Json* json_at(const Json& value, std::string_view pointer) {
  try {
    Json::json_pointer ptr{std::string(pointer)};
    if (!value.contains(ptr)) return nullptr;
    // The result points into `value`, so it must not outlive it.
    return &value.at(ptr);
  } catch (const Json::exception&) {
    return nullptr;
  }
}

}  // namespace zorvel::base
