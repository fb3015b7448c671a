// The attachment index's reader and writer. The reader is strict and hand-written rather than built on
// the shared JSON reader, because a duplicate key, the eight-element array form, the full unsigned
// 64-bit size and a description naming the faulty field with its line and column are all part of what
// makes an index valid or not.
#include <algorithm>
#include <array>
#include <charconv>

#include "base/json.h"
#include "base/url.h"
#include "base/utf8.h"
#include "stores/attach_store.h"

namespace zorvel::stores {

namespace {

// The field order of AttachEntry, which is also the order of the file and of the array form.
constexpr std::array<std::string_view, 8> kFields{"id", "kind", "name", "size", "sha256", "mime", "added", "note"};
// Index of "size" in kFields. read_field tests for it before it calls text_field, which has no
// string to give for it.
constexpr size_t kSizeField = 3;
// Bounds the recursion through the values of unknown fields, the one place where the input chooses
// the nesting. Such a value starts at depth 1 and each container adds one, so 128 nested arrays
// pass if the innermost is empty, while an item inside the 128th is at depth 129 and faults.
constexpr int kMaxDepth = 128;

// The case numbers are positions in kFields, so the two must change together. Position 3 is the
// size, which is no string, and yields nullptr.
std::string* text_field(AttachEntry& e, size_t field) {
  switch (field) {
    case 0: return &e.id;
    case 1: return &e.kind;
    case 2: return &e.name;
    case 4: return &e.sha256;
    case 5: return &e.mime;
    case 6: return &e.added;
    case 7: return &e.note;
    default: return nullptr;
  }
}

struct Fault {
  std::string what;
  size_t at;  // byte offset the description points at
};

// A one-pass reader over a borrowed text, which must outlive it. pos_ only moves forward, and each
// read or skip step returns false once it has recorded a fault; callers then return at once, so
// the first fault is the one described. Since pos_ is not reset, a reader serves for one read().
class IndexReader {
 public:
  explicit IndexReader(std::string_view text) : s_(text) {}

  // All or nothing: after a fault the entries already read are dropped and only the description is
  // returned.
  Result<std::vector<AttachEntry>> read() {
    std::vector<AttachEntry> entries;
    if (!read_list(entries)) return fail(describe());
    return entries;
  }

 private:
  // An empty or blank text is a fault, not an empty list; the empty list is "[]".
  bool read_list(std::vector<AttachEntry>& entries) {
    skip_ws();
    if (at_end()) return fault("EOF while parsing a value");
    if (peek() != '[') return invalid_type_here("a sequence");
    const bool read = read_items(']', [&] {
      AttachEntry e;
      if (!read_entry(e)) return false;
      entries.push_back(std::move(e));
      return true;
    });
    if (!read) return false;
    // Only whitespace may follow the closing bracket, so "[] x" is refused.
    skip_ws();
    if (!at_end()) return fault("trailing characters");
    return true;
  }

  // The form is chosen for each entry by its first character, so one list may mix objects and
  // arrays.
  bool read_entry(AttachEntry& e) {
    if (at_end()) return fault("EOF while parsing a value");
    if (peek() == '{') return read_object_entry(e);
    if (peek() == '[') return read_array_entry(e);
    return invalid_type_here("struct AttachEntry");
  }

  bool read_object_entry(AttachEntry& e) {
    // Marks the fields met so far, by position in kFields; it serves both the duplicate check and
    // the missing-field check.
    std::array<bool, 8> seen{};
    const bool read = read_members([&](const std::string& key, size_t key_at) {
      auto known = std::find(kFields.begin(), kFields.end(), key);
      // The value of an unknown key must still be well-formed JSON, but it is dropped, and an
      // unknown key may repeat.
      if (known == kFields.end()) return skip_value(1);
      const auto field = static_cast<size_t>(known - kFields.begin());
      if (seen[field]) return fault_at("duplicate field `" + key + "`", key_at);
      seen[field] = true;
      return read_field(e, field);
    });
    if (!read) return false;
    // If several fields are missing, the first in kFields order is named. read_items has already
    // stepped past the brace, so pos_ - 1 points at it.
    for (size_t i = 0; i < kFields.size(); ++i) {
      if (!seen[i]) return fault_at("missing field `" + std::string(kFields[i]) + "`", pos_ - 1);
    }
    return true;
  }

  // Here position alone selects the field. count is both the number of items read and the index of
  // the next one; a ninth item faults before its value is looked at, and a list of six is reported
  // as "invalid length 6" at its closing bracket.
  bool read_array_entry(AttachEntry& e) {
    size_t count = 0;
    const bool read = read_items(']', [&] {
      if (count == kFields.size()) return fault("invalid length, expected struct AttachEntry with 8 elements");
      return read_field(e, count++);
    });
    if (!read) return false;
    if (count != kFields.size()) {
      return fault_at("invalid length " + std::to_string(count) + ", expected struct AttachEntry with 8 elements",
                      pos_ - 1);
    }
    return true;
  }

  // From the opening bracket at pos_ to past its closing `close`: items separated by commas, each read
  // by `item` (which starts at the item's first character).
  template <class Item>
  bool read_items(char close, Item item) {
    const char* eof = close == '}' ? "EOF while parsing an object" : "EOF while parsing a list";
    ++pos_;
    skip_ws();
    // At the end of the text peek() gives '\0', which matches no closing character, so an unclosed
    // container falls through to the EOF fault in the loop.
    if (peek() == close) {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_ws();
      if (at_end()) return fault(eof);
      if (!item()) return false;
      skip_ws();
      if (at_end()) return fault(eof);
      if (peek() == ',') {
        ++pos_;
        skip_ws();
        // Checked here because the loop would otherwise hand the closing character to `item`,
        // which would report it as a bad value or key.
        if (peek() == close) return fault("trailing comma");
        continue;
      }
      if (peek() == close) {
        ++pos_;
        return true;
      }
      return fault(close == '}' ? "expected `,` or `}`" : "expected `,` or `]`");
    }
  }

  // An object's members: `member` is called with each key and where it stands, and starts at the
  // member's value.
  template <class Member>
  bool read_members(Member member) {
    return read_items('}', [&] {
      // Kept before the key is consumed, so that a duplicate is reported at the key's opening
      // quote and not at its value.
      const size_t key_at = pos_;
      if (peek() != '"') return fault("key must be a string");
      std::string key;
      if (!read_string(key)) return false;
      skip_ws();
      if (peek() != ':') return fault(at_end() ? "EOF while parsing an object" : "expected `:`");
      ++pos_;
      skip_ws();
      return member(key, key_at);
    });
  }

  // The text may end right after a colon, hence the check for the end. null is not taken for a
  // missing string: it faults as an invalid type.
  bool read_field(AttachEntry& e, size_t field) {
    if (at_end()) return fault("EOF while parsing a value");
    if (field == kSizeField) return read_size(e.size);
    if (peek() != '"') return invalid_type_here("a string");
    // text_field cannot give nullptr here: callers pass an index below 8, and the size was handled
    // above. read_string appends, which relies on the field still being empty.
    return read_string(*text_field(e, field));
  }

  // A JSON integer 0..18446744073709551615: no sign, fraction or exponent.
  bool read_size(uint64_t& out) {
    const size_t start = pos_;
    char c = peek();
    if (c != '-' && !(c >= '0' && c <= '9')) return invalid_type_here("u64");
    // The whole literal is consumed first, so that the faults below can quote it in full.
    if (!skip_number()) return false;
    std::string_view num = s_.substr(start, pos_ - start);
    // The spelling decides, not the value: "1.0", "1e3" and "-0" are refused although each is a
    // whole number.
    if (num.find_first_of("-.eE") != std::string_view::npos) {
      return fault_at("invalid value: number `" + std::string(num) + "`, expected u64", start);
    }
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), out);
    // 18446744073709551616, one above the largest value, ends here with an out-of-range error.
    if (ec != std::errc() || end != num.data() + num.size()) {
      return fault_at("number `" + std::string(num) + "` out of range for u64", start);
    }
    return true;
  }

  // ---- generic JSON ----------------------------------------------------------------------------

  bool skip_value(int depth) {
    if (depth > kMaxDepth) return fault("recursion limit exceeded");
    if (at_end()) return fault("EOF while parsing a value");
    char c = peek();
    if (c == '"') {
      // Decoded only to be thrown away, so that bad escapes and control characters are refused in
      // ignored values too.
      std::string ignored;
      return read_string(ignored);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return skip_number();
    if (c == '{' || c == '[') return skip_container(depth);
    // Only the word itself is matched. In "truex" the "x" is left for the caller, which faults on
    // it.
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        return true;
      }
    }
    return fault("expected value");
  }

  // Keys at this level are not compared, so duplicates inside an ignored object pass.
  bool skip_container(int depth) {
    if (peek() == '{') return read_members([&](const std::string&, size_t) { return skip_value(depth + 1); });
    return read_items(']', [&] { return skip_value(depth + 1); });
  }

  bool skip_number() {
    const size_t start = pos_;
    if (peek() == '-') ++pos_;
    // A leading zero ends the integer part. In "007" only the first 0 is taken, and the caller
    // then faults because no comma or closing bracket follows.
    if (peek() == '0') {
      ++pos_;
    } else if (is_digit(peek())) {
      while (is_digit(peek())) ++pos_;
    } else {
      return fault_at("invalid number", start);
    }
    if (peek() == '.') {
      ++pos_;
      if (!is_digit(peek())) return fault("invalid number");
      while (is_digit(peek())) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!is_digit(peek())) return fault("invalid number");
      while (is_digit(peek())) ++pos_;
    }
    return true;
  }

  // Appends the decoded string to `out`, starting at the opening quote. Bytes from 0x80 up are
  // copied unchanged, which relies on the UTF-8 check made before reading.
  bool read_string(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      if (at_end()) return fault("EOF while parsing a string");
      // Unsigned, because where char is signed, UTF-8 bytes from 0x80 up would be negative and
      // pass for control characters below.
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return fault("control character (\\u0000-\\u001F) found while parsing a string");
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        ++pos_;
        continue;
      }
      ++pos_;
      if (at_end()) return fault("EOF while parsing a string");
      char esc = s_[pos_++];
      switch (esc) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          uint32_t cp = 0;
          if (!read_hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fault("lone trailing surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (s_.substr(pos_, 2) != "\\u") return fault("lone leading surrogate in hex escape");
            pos_ += 2;
            uint32_t low = 0;
            if (!read_hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fault("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          base::append_utf8(out, cp);
          break;
        }
        default: return fault_at("invalid escape", pos_ - 1);
      }
    }
  }

  // Shifts four digits into `cp`, which must start at 0: "00e9" gives 0xE9.
  bool read_hex4(uint32_t& cp) {
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return fault("EOF while parsing a string");
      char h = s_[pos_++];
      int v = h >= '0' && h <= '9'   ? h - '0'
              : h >= 'a' && h <= 'f' ? h - 'a' + 10
              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                     : -1;
      if (v < 0) return fault("invalid escape");
      cp = cp << 4 | static_cast<uint32_t>(v);
    }
    return true;
  }

  // ---- positions and faults --------------------------------------------------------------------

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  bool at_end() const { return pos_ >= s_.size(); }
  // '\0' at the end spares callers a bounds check, but a real NUL byte looks the same, so at_end()
  // must decide wherever the end matters.
  char peek() const { return at_end() ? '\0' : s_[pos_]; }
  void skip_ws() {
    while (!at_end() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }

  bool fault(std::string what) { return fault_at(std::move(what), pos_); }
  bool fault_at(std::string what, size_t at) {
    fault_ = Fault{std::move(what), at};
    return false;
  }
  // "invalid type: <what stands here>, expected <expected>".
  bool invalid_type_here(const std::string& expected) {
    // Judges by the first character alone, so "nope" is called null. A character that starts no
    // JSON value gives "expected value" instead.
    const size_t start = pos_;
    std::string kind;
    switch (peek()) {
      case '"': kind = "string"; break;
      case '{': kind = "map"; break;
      case '[': kind = "sequence"; break;
      case 't':
      case 'f': kind = "boolean"; break;
      case 'n': kind = "null"; break;
      default: kind = (peek() == '-' || is_digit(peek())) ? "number" : "";
    }
    if (kind.empty()) return fault("expected value");
    return fault_at("invalid type: " + kind + ", expected " + expected, start);
  }

  // The fault's text with its line and column (both from 1; the column counts characters).
  std::string describe() const {
    size_t line = 1, column = 0;
    // The character at the fault is counted too, so offset 1 in "[x" is column 2; a fault at the
    // end of the text is held to its last character. A fault on a newline gives the next line,
    // column 0.
    const size_t end = std::min(fault_.at + 1, s_.size());
    for (size_t i = 0; i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(s_[i]);
      if (c == '\n') {
        ++line;
        column = 0;
      } else if ((c & 0xC0) != 0x80) {
        ++column;
      }
    }
    return fault_.what + " at line " + std::to_string(line) + " column " + std::to_string(column);
  }

  std::string_view s_;
  size_t pos_ = 0;
  Fault fault_;
};

}  // namespace

// The entries own their strings, so `text` need not outlive the call.
Result<std::vector<AttachEntry>> parse_attach_index(std::string_view text) {
  // The file is checked for UTF-8 when it is read; a text given here directly is held to the same.
  if (!base::is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return IndexReader(text).read();
}

// Writes what the reader takes back: the fields in kFields order and the size as plain digits,
// with no newline after the last bracket.
std::string attach_index_text(const std::vector<AttachEntry>& entries) {
  if (entries.empty()) return "[]";
  const auto quoted = [](const std::string& s) { return base::to_compact(base::Json(s)); };
  std::string out = "[\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const AttachEntry& e = entries[i];
    out += "  {\n";
    out += "    \"id\": " + quoted(e.id) + ",\n";
    out += "    \"kind\": " + quoted(e.kind) + ",\n";
    out += "    \"name\": " + quoted(e.name) + ",\n";
    out += "    \"size\": " + std::to_string(e.size) + ",\n";
    out += "    \"sha256\": " + quoted(e.sha256) + ",\n";
    out += "    \"mime\": " + quoted(e.mime) + ",\n";
    out += "    \"added\": " + quoted(e.added) + ",\n";
    out += "    \"note\": " + quoted(e.note) + "\n";
    // No comma after the last entry, since the reader refuses a trailing one.
    out += i + 1 < entries.size() ? "  },\n" : "  }\n";
  }
  out += "]";
  return out;
}

}  // namespace zorvel::stores
