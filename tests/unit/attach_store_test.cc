// The attachment store: the strict index reader (a table of well-formed and broken files with their
// exact messages), the byte-exact writer, the name and extension rules, ids, the chunked read, paths
// that only checked ids and extensions can build, and the tidying after an abrupt end.
#include "stores/attach_store.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/fs.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "support/case_name.h"
#include "support/data_dir.h"

namespace zorvel::stores {
namespace {

using testing::TempDataDir;

// A valid id: 32 lower-case hex digits. The path tests derive their broken ids from it.
const std::string kId = "0123456789abcdef0123456789abcdef";
// It has the length of a SHA-256 digest in hex but is not computed from any content. Tests that
// depend on the digest set sha256 themselves.
const std::string kSha = std::string(64, 'a');

// The defaults describe the same attachment as kObj and kArr below, so a change here must be made
// in those texts too. The size of 12 is not tied to any stored bytes.
AttachEntry entry(std::string id = kId, std::string name = "简历.pdf", uint64_t size = 12) {
  return AttachEntry{id, "resume", name, size, kSha, "application/pdf", "2026-03-05 09:07", "秋招"};
}

std::string object_text(const std::string& id = kId) {
  return R"({"id":")" + id + R"(","kind":"resume","name":"简历.pdf","size":12,"sha256":")" + kSha +
         R"(","mime":"application/pdf","added":"2026-03-05 09:07","note":"秋招"})";
}
// Built from kId and kSha during static initialisation, which runs in declaration order within a
// file, so it has to stay below them.
const std::string kObj = object_text();
const std::string kArr =
    R"([")" + kId + R"(","resume","简历.pdf",12,")" + kSha + R"(","application/pdf","2026-03-05 09:07","秋招"])";

// Replaces the first occurrence. A missing pattern aborts the program, because otherwise a row
// would go on with unchanged text and no longer test what its name says. The table rows are built
// outside a running test, where a test assertion could not report it.
std::string with(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  if (at == std::string::npos) std::abort();
  return text.replace(at, from.size(), to);
}

struct GoodIndex {
  const char* name;
  std::string text;
  std::vector<AttachEntry> entries;
};
// GoogleTest finds this overload by the type's namespace and prints the row's name instead of a
// dump of the object's bytes.
void PrintTo(const GoodIndex& c, std::ostream* os) { *os << c.name; }

class ReadsIndex : public ::testing::TestWithParam<GoodIndex> {};
TEST_P(ReadsIndex, AsEntries) {
  // The text goes straight to the parser, with no file involved; the table of broken files below
  // goes through the loader instead.
  auto read = parse_attach_index(GetParam().text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadsIndex,
    ::testing::Values(
        GoodIndex{"empty list", "[]", {}}, GoodIndex{"blanks around", " \t\r\n[ ]\r\n \t", {}},
        GoodIndex{"object", "[" + kObj + "]", {entry()}},
        GoodIndex{"array of eight in field order", "[" + kArr + "]", {entry()}},
        GoodIndex{"both forms", "[\n  " + kObj + ",\n  " + kArr + "\n]", {entry(), entry()}},
        GoodIndex{"members in another order",
                  R"([{"note":"秋招","added":"2026-03-05 09:07","mime":"application/pdf","sha256":")" + kSha +
                      R"(","size":12,"name":"简历.pdf","kind":"resume","id":")" + kId + R"("}])",
                  {entry()}},
        // Other members, of any kind, are skipped; keys compare exactly.
        GoodIndex{
            "extra members", "[" + with(kObj, "{", R"({"x":{"a":[1,{"b":null}]},"ID":5,"Size":"x",)") + "]", {entry()}},
        GoodIndex{"escapes decoded",
                  "[" + with(kObj, R"("简历.pdf")", R"("a\"b\\c\/d\u7b80\ud83d\ude00\n")") + "]",
                  {entry(kId, "a\"b\\c/d简😀\n")}},
        GoodIndex{"size 0", "[" + with(kObj, "\"size\":12", "\"size\":0") + "]", {entry(kId, "简历.pdf", 0)}},
        GoodIndex{"size u64 max",
                  "[" + with(kObj, "\"size\":12", "\"size\":18446744073709551615") + "]",
                  {entry(kId, "简历.pdf", UINT64_MAX)}},
        // Nothing else is checked: any kind, any id, repeated ids.
        GoodIndex{"unknown kind and repeated odd id",
                  "[" + with(object_text("x"), "\"resume\"", "\"Resume\"") + "," +
                      with(object_text("x"), "\"resume\"", "\"Resume\"") + "]",
                  {[] {
                     // entry() has no parameter for the kind, so the expected value is adjusted in
                     // a lambda called on the spot.
                     auto e = entry("x");
                     e.kind = "Resume";
                     return e;
                   }(),
                   [] {
                     auto e = entry("x");
                     e.kind = "Resume";
                     return e;
                   }()}}),
    testing::CaseName());

// Each row breaks one thing, and its message names the first place where the reader notices. Line
// and column are part of the expected text, so lengthening kObj or kArr shifts many of the numbers
// below.
struct BadIndex {
  const char* name;  // why it must fail
  std::string text;
  std::string message;  // after "附件索引损坏："
};
void PrintTo(const BadIndex& c, std::ostream* os) { *os << c.name; }

class RefusesIndex : public ::testing::TestWithParam<BadIndex> {};
TEST_P(RefusesIndex, WithItsMessage) {
  TempDataDir dir;
  dir.write("attachments/index.json", GetParam().text);
  // Loading through a file brings in the prefix that the loader puts before the parser's message;
  // the rows hold the part after it.
  auto read = load_attach_index(dir.data());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "附件索引损坏：" + GetParam().message);
}

// Columns count characters, not bytes. kObj has 223 characters in 231 bytes, so in "[" + kObj +
// ",]" the last bracket is at 1 + 223 + 1 + 1 = 226. A bad value is reported where it starts: size
// at column 82. A missing field is reported at the closing brace, 212. In the depth row the inner
// brackets start at column 7, so column 135 is the 129th of them.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusesIndex,
    ::testing::Values(
        BadIndex{"empty file: no value", "", "EOF while parsing a value at line 1 column 0"},
        BadIndex{"an object is no list", "{}", "invalid type: map, expected a sequence at line 1 column 1"},
        BadIndex{"text after the list", "[] x", "trailing characters at line 1 column 4"},
        BadIndex{"a second list", "[][]", "trailing characters at line 1 column 3"},
        BadIndex{"unclosed list", "[", "EOF while parsing a list at line 1 column 1"},
        BadIndex{"trailing comma", "[" + kObj + ",]", "trailing comma at line 1 column 226"},
        BadIndex{"element neither object nor array", "[1]",
                 "invalid type: number, expected struct AttachEntry at line 1 column 2"},
        BadIndex{"element a string", "[\n\"x\"]",
                 "invalid type: string, expected struct AttachEntry at line 2 column 1"},
        BadIndex{"seven values", "[" + with(kArr, ",\"秋招\"", "") + "]",
                 "invalid length 7, expected struct AttachEntry with 8 elements at line 1 column 162"},
        BadIndex{"nine values", "[" + with(kArr, "\"秋招\"", "\"秋招\",1") + "]",
                 "invalid length, expected struct AttachEntry with 8 elements at line 1 column 168"},
        BadIndex{"no note", "[" + with(kObj, ",\"note\":\"秋招\"", "") + "]",
                 "missing field `note` at line 1 column 212"},
        BadIndex{"id twice", "[" + with(kObj, "{", "{\"id\":\"a\",") + "]", "duplicate field `id` at line 1 column 12"},
        BadIndex{"size negative", "[" + with(kObj, "\"size\":12", "\"size\":-1") + "]",
                 "invalid value: number `-1`, expected u64 at line 1 column 82"},
        BadIndex{"size with fraction", "[" + with(kObj, "\"size\":12", "\"size\":1.5") + "]",
                 "invalid value: number `1.5`, expected u64 at line 1 column 82"},
        BadIndex{"size with exponent", "[" + with(kObj, "\"size\":12", "\"size\":1e2") + "]",
                 "invalid value: number `1e2`, expected u64 at line 1 column 82"},
        BadIndex{"size a string", "[" + with(kObj, "\"size\":12", "\"size\":\"12\"") + "]",
                 "invalid type: string, expected u64 at line 1 column 82"},
        BadIndex{"size beyond u64", "[" + with(kObj, "\"size\":12", "\"size\":18446744073709551616") + "]",
                 "number `18446744073709551616` out of range for u64 at line 1 column 82"},
        BadIndex{"text field a number", "[" + with(kObj, "\"kind\":\"resume\"", "\"kind\":1") + "]",
                 "invalid type: number, expected a string at line 1 column 50"},
        BadIndex{"text field null", "[" + with(kArr, "\"resume\"", "null") + "]",
                 "invalid type: null, expected a string at line 1 column 38"},
        BadIndex{"raw control character in a string", "[" + with(kObj, "简历", "简\t历") + "]",
                 "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 68"},
        BadIndex{"lone surrogate", "[" + with(kObj, "简历", "\\ud800") + "]",
                 "lone leading surrogate in hex escape at line 1 column 73"},
        BadIndex{"bad escape", "[" + with(kObj, "简历", "\\x") + "]", "invalid escape at line 1 column 68"},
        BadIndex{"single quotes", "['a']", "expected value at line 1 column 2"},
        BadIndex{"comment", "[] // x", "trailing characters at line 1 column 4"},
        BadIndex{"too deep in a skipped member",
                 "[" + with(kObj, "{", "{\"x\":" + std::string(200, '[') + std::string(200, ']') + ",") + "]",
                 "recursion limit exceeded at line 1 column 135"}),
    testing::CaseName());

// A missing index is a normal state and not an error, and reading must leave the disk as it was:
// the folder first appears with a save.
TEST(AttachIndex, NoFileIsTheEmptyLibraryAndNothingIsCreated) {
  TempDataDir dir;
  auto read = load_attach_index(dir.data());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->empty());
  EXPECT_FALSE(dir.exists("attachments"));
}

// The byte 0xFF cannot occur in UTF-8. From a file it counts as a failed read, with another prefix
// than the one for a damaged index.
TEST(AttachIndex, BytesThatAreNotUtf8CannotBeRead) {
  TempDataDir dir;
  dir.write("attachments/index.json", "[\xff]");
  auto read = load_attach_index(dir.data());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().rfind("无法读取附件索引：", 0), 0u) << read.error();
  // The reader holds a text given to it directly to the same rule (the writer could not give it back).
  EXPECT_FALSE(parse_attach_index("[[\"\xff\",\"\",\"\",0,\"\",\"\",\"\",\"\"]]"));
}

// Fixes the layout: two spaces per level, one member per line in field order, no line break at the
// end and a bare "[]" for no entries. Chinese text is written as it is, while quotes inside a name
// are escaped.
TEST(AttachIndex, WriterKeepsFieldOrderByteForByte) {
  EXPECT_EQ(attach_index_text({}), "[]");
  auto second = entry("fedcba9876543210fedcba9876543210", "照片 \"1\".PNG", 18446744073709551615u);
  second.kind = "photo";
  second.mime = "image/png";
  second.note = "";
  EXPECT_EQ(attach_index_text({entry(), second}),
            "[\n"
            "  {\n"
            "    \"id\": \"0123456789abcdef0123456789abcdef\",\n"
            "    \"kind\": \"resume\",\n"
            "    \"name\": \"简历.pdf\",\n"
            "    \"size\": 12,\n"
            "    \"sha256\": \"" +
                kSha +
                "\",\n"
                "    \"mime\": \"application/pdf\",\n"
                "    \"added\": \"2026-03-05 09:07\",\n"
                "    \"note\": \"秋招\"\n"
                "  },\n"
                "  {\n"
                "    \"id\": \"fedcba9876543210fedcba9876543210\",\n"
                "    \"kind\": \"photo\",\n"
                "    \"name\": \"照片 \\\"1\\\".PNG\",\n"
                "    \"size\": 18446744073709551615,\n"
                "    \"sha256\": \"" +
                kSha +
                "\",\n"
                "    \"mime\": \"image/png\",\n"
                "    \"added\": \"2026-03-05 09:07\",\n"
                "    \"note\": \"\"\n"
                "  }\n"
                "]");
}

TEST(AttachIndex, SaveAndLoadRoundTripAndExtraMembersAreDropped) {
  TempDataDir dir;
  // The extra member is accepted on reading but has no place in an entry, so the next save loses
  // it.
  dir.write("attachments/index.json", "[" + with(kObj, "{", "{\"extra\":[1],") + "]");
  auto read = load_attach_index(dir.data());
  ASSERT_TRUE(read);
  // A control character and U+2028 in a name must come back unchanged from a save and a load. The
  // entry also repeats kId, which neither the writer nor the reader objects to.
  auto with_control = entry(kId, std::string("a\x01\xe2\x80\xa8.pdf"));
  read->push_back(with_control);
  ASSERT_TRUE(save_attach_index(dir.data(), *read));
  EXPECT_EQ(dir.read("attachments/index.json").find("extra"), std::string::npos);
  EXPECT_EQ(*load_attach_index(dir.data()), (std::vector<AttachEntry>{entry(), with_control}));
}

TEST(AttachIndex, SaveCreatesTheFolderAndReportsWhatFails) {
  TempDataDir dir;
  // Saving into a data folder without an attachments folder has to create it.
  ASSERT_TRUE(save_attach_index(dir.data(), {}));
  EXPECT_EQ(dir.read("attachments/index.json"), "[]");
  {
    // The fault is confined to this block, so the save further down fails for its own reason and
    // not because of it.
    base::AtomicWriteFault fault(base::AtomicWriteStep::Write);
    auto saved = save_attach_index(dir.data(), {entry()});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().rfind("无法写入附件索引：", 0), 0u);
  }
  // The failed write must leave the earlier index whole, which is the point of writing atomically.
  EXPECT_EQ(dir.read("attachments/index.json"), "[]");
  TempDataDir blocked;
  // A regular file occupies the folder's path, so the save stops before it gets to the index.
  blocked.write("attachments", "a file where the folder should be");
  auto saved = save_attach_index(blocked.data(), {});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().rfind("无法创建附件目录：", 0), 0u);
}

// ---- names, extensions, ids, paths ---------------------------------------------------------

TEST(AttachNames, SanitiseDropsSlashesAndControlsAndCountsCharacters) {
  // The slash goes but both dots stay: without a slash, ".." is just part of a name and no longer
  // a step up.
  EXPECT_EQ(sanitize_file_name("../简历\x07.PDF", 100), "..简历.PDF");
  // U+001F, U+007F, U+0080 and U+009F go; U+00A0 (a no-break space) stays.
  EXPECT_EQ(sanitize_file_name("a/b\\c\x1f\x7f"
                               "\xc2\x80"
                               "\xc2\x9f"
                               "\xc2\xa0"
                               "d",
                               100),
            "abc\xc2\xa0"
            "d");
  // Blanks and dots at either end are kept, so the function does not trim.
  EXPECT_EQ(sanitize_file_name("  .x. ", 100), "  .x. ");
  EXPECT_EQ(sanitize_file_name("", 100), "");
  // The limit counts characters: 102 are cut to 100, which takes "df" off the end. In bytes the
  // name would be longer still, as each Chinese character takes three.
  std::string long_name(96, 'a');
  long_name += "简历.pdf";  // 96 + 2 + 4 = 102 characters
  EXPECT_EQ(sanitize_file_name(long_name, 100), std::string(96, 'a') + "简历.p");
  // The extension is taken after the cut, so a long name that ended in .pdf now has the extension
  // "p". Callers that check extensions see this shortened one.
  EXPECT_EQ(attachment_extension(sanitize_file_name(long_name, 100)), "p");
  EXPECT_EQ(base::first_chars("一二三四五", 3), "一二三");
  EXPECT_EQ(base::first_chars("ab", 30), "ab");
}

TEST(AttachNames, Extension) {
  // Without a dot the whole name counts as the extension; with a final dot, as in "x.", the
  // extension is empty.
  EXPECT_EQ(attachment_extension("photo"), "photo");
  EXPECT_EQ(attachment_extension("a.b.JPEG"), "jpeg");
  EXPECT_EQ(attachment_extension("x."), "");
  EXPECT_EQ(attachment_extension("report.PDF"), "pdf");
  EXPECT_EQ(attachment_extension("a.\xE2\x84\xAA"), "k");  // the Kelvin sign lower-cases to k
  // Full-width letters come back unchanged and are not turned into "pdf"; the path builder below
  // refuses them.
  EXPECT_EQ(attachment_extension("a.ＰＤＦ"), "ＰＤＦ");
}

TEST(AttachNames, PathsComeOnlyFromCheckedIdsAndExtensions) {
  const std::filesystem::path d = "/data";
  // The stored file is named by the id and the lower-cased extension. The rest of the user's file
  // name never enters the path.
  EXPECT_EQ(*attachment_file_path(d, kId, "report.PDF"), "/data/attachments/" + kId + ".pdf");
  // In turn: a climbing path, 31 digits, 33 digits, upper-case letters, a "g" at the end, and
  // nothing at all.
  for (const std::string& bad_id :
       std::vector<std::string>{"../../../etc/passwd", kId.substr(1), kId + "0", "0123456789ABCDEF0123456789abcdef",
                                "0123456789abcdef0123456789abcdeg", ""}) {
    EXPECT_FALSE(attachment_file_path(d, bad_id, "a.pdf")) << bad_id;
  }
  // The extension begins after the last dot, so "a./../x" yields "/x" and "a.pdf/" yields "pdf/".
  // Refusing separators, blanks, non-ASCII letters and an empty extension keeps the result a plain
  // file name.
  for (const char* bad_name : {"a./../x", "a.", "a.p df", "a.ＰＤＦ", "a.pdf/", "x.p\\d"}) {
    EXPECT_FALSE(attachment_file_path(d, kId, bad_name)) << bad_name;
  }
}

TEST(AttachIds, ThirtyTwoHexDigitsThatDifferInTheSameNanosecond) {
  // Both ids are made from the same time and the same name, so something else has to make them
  // differ.
  base::ManualClock clock;  // never moves
  auto a = new_random_id(clock, "简历.pdf");
  auto b = new_random_id(clock, "简历.pdf");
  EXPECT_NE(a, b);
  EXPECT_TRUE(is_attachment_id(a)) << a;
  EXPECT_TRUE(is_attachment_id(b)) << b;
  // A clock set before 1970 gives negative seconds, and the id must still have its full form.
  base::ManualClock before_epoch({-5, 0});
  EXPECT_TRUE(is_attachment_id(new_random_id(before_epoch, "")));
}

TEST(AttachTime, AddedIsUtcToTheMinute) {
  // 1,772,701,620 seconds are 20,517 days, which is 2026-03-05, and 32,820 seconds, which is 9
  // hours and 7 minutes. The nanoseconds play no part.
  EXPECT_EQ(added_time({1'772'701'620, 5}), "2026-03-05 09:07");
  // One second before the epoch is raised to the epoch and does not become 1969-12-31 23:59.
  EXPECT_EQ(added_time({-1, 0}), "1970-01-01 00:00");
}

TEST(AttachTables, KindsAndSignatures) {
  ASSERT_TRUE(find_kind("resume"));
  // The limits are 20 MiB for a resume, 10 MiB for a certificate and 5 MiB for a photo or a life
  // picture.
  EXPECT_EQ(find_kind("resume")->size_limit, 20'971'520u);
  EXPECT_EQ(find_kind("cert")->size_limit, 10'485'760u);
  EXPECT_EQ(find_kind("photo")->size_limit, 5'242'880u);
  EXPECT_EQ(find_kind("life")->size_limit, 5'242'880u);
  // Kinds compare by exact case. The index reader lets "Resume" through, so code that needs a
  // known kind has to look it up here.
  EXPECT_FALSE(find_kind("Resume"));
  EXPECT_FALSE(find_kind(""));
  EXPECT_TRUE(signature_matches("pdf", "%PDF-1.7"));
  // Content shorter than the signature does not match, so three of the four bytes are not enough.
  EXPECT_FALSE(signature_matches("pdf", "%PD"));
  EXPECT_TRUE(signature_matches("doc", "\xD0\xCF\x11\xE0rest"));
  EXPECT_TRUE(signature_matches("docx", std::string("PK\x03\x04", 4)));
  EXPECT_TRUE(signature_matches("jpeg", "\xFF\xD8\xFF\xE0"));
  EXPECT_FALSE(signature_matches("png", "\xFF\xD8\xFF\xE0"));
  EXPECT_TRUE(signature_matches("png", "\x89PNG\r\n"));
  // An extension without a signature matches no content, so unknown types are turned down here,
  // although extension_rule below still gives them a general MIME type.
  EXPECT_FALSE(signature_matches("txt", "anything"));
  EXPECT_EQ(extension_rule("docx").mime, "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  EXPECT_EQ(extension_rule("jpg").mime, "image/jpeg");
  EXPECT_EQ(extension_rule("gif").mime, "application/octet-stream");
}

// ---- chunked read ----------------------------------------------------------------------------

struct StoredLibrary {
  TempDataDir dir;
  // Writes an index with one entry and then the file where that entry's path leads. The entry
  // keeps kSha, which is not the digest of these bytes, and the reads still succeed: the chunked
  // read does not compare digests. A failed assertion leaves this helper but not the calling test.
  void store(const std::string& bytes, const std::string& name = "简历.pdf") {
    ASSERT_TRUE(save_attach_index(dir.data(), {entry(kId, name, bytes.size())}));
    dir.write("attachments/" + kId + "." + attachment_extension(name), bytes);
  }
};

TEST(AttachRead, ChunksOf256KiBEachPaddedByItself) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{262'144}, size_t{262'145}, size_t{3 * 262'144 + 7}}) {
    SCOPED_TRACE(size);
    StoredLibrary lib;
    std::string bytes(size, '\0');
    // As 31 is odd, the pattern runs through all 256 byte values in every 256 steps, including
    // zero and bytes that are not text.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    lib.store(bytes);
    auto chunks = read_attachment_chunks(lib.dir.data(), kId);
    ASSERT_TRUE(chunks) << chunks.error();
    // Rounds up: 0 bytes give no chunks here, 262,145 give 2 and 3 * 262,144 + 7 give 4. The
    // single message for an empty file is therefore added by the read-out and not by this
    // function.
    EXPECT_EQ(chunks->size(), (size + 262'143) / 262'144);
    std::string joined;
    // Each chunk is decoded alone before joining, because padding may stand at the end of every
    // one and not just the last.
    for (const auto& c : *chunks) joined += *base::base64_decode(c);
    EXPECT_EQ(joined, bytes);
    if (size >= 262'144) {
      // 262,144 is 3 * 87,381 + 1, so a full chunk takes 87,382 groups of four characters, 349,528
      // in all. The single byte in the last group is why it ends in "==".
      EXPECT_EQ(chunks->front().size(), 349'528u);
      EXPECT_TRUE(chunks->front().ends_with("=="));
    }
    if (size == 262'145) {
      // The one byte left over makes a chunk of its own: two characters and two padding signs.
      EXPECT_EQ(chunks->back().size(), 4u);
    }
  }
}

TEST(AttachRead, Failures) {
  StoredLibrary lib;
  lib.store("%PDF");
  EXPECT_EQ(read_attachment_chunks(lib.dir.data(), "ffffffffffffffffffffffffffffffff").error(), "附件不存在");
  // The entry stays in the index, so the id is still found and the failure moves on to the file.
  std::filesystem::remove(lib.dir.data() / "attachments" / (kId + ".pdf"));
  auto gone = read_attachment_chunks(lib.dir.data(), kId);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().rfind("无法读取附件文件：", 0), 0u);
  // The file is missing as well by now, but the index is read first and its error wins.
  lib.dir.write("attachments/index.json", "[1]");
  EXPECT_EQ(read_attachment_chunks(lib.dir.data(), kId).error().rfind("附件索引损坏：", 0), 0u);
}

TEST(AttachRead, AnIndexEntryNamingAPathOutsideTheFolderIsUnreadable) {
  TempDataDir dir;
  // This file lies exactly where the climbing entry would lead: "attachments/../secret.pdf" is a
  // real path. The read must therefore fail because the id is refused, not because nothing is
  // there.
  dir.write("secret.pdf", "%PDF secret");
  // An id that would climb out of the folder, and a name whose extension would.
  auto climbing = entry("../secret", "x.pdf");
  auto odd_name = entry(kId, "x.pdf/../../secret");
  // The index accepts both entries, since neither the writer nor the reader checks ids or names.
  // The check sits where the path is built.
  ASSERT_TRUE(save_attach_index(dir.data(), {climbing, odd_name}));
  for (const auto& id : {std::string("../secret"), kId}) {
    auto read = read_attachment_chunks(dir.data(), id);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().rfind("无法读取附件文件：", 0), 0u);
  }
}

// ---- tidying after an abrupt end -----------------------------------------------------------

TEST(AttachTidy, RemovesLeftoversAndPutsBackAnUnfinishedReplace) {
  TempDataDir dir;
  const std::string old_bytes = "%PDF old", new_bytes = "%PDF new bytes";
  auto listed = entry(kId, "a.pdf", old_bytes.size());
  // For both entries the path holds the new bytes and the kept copy the old ones. What tells the
  // two cases apart is the size and digest in the index, so these have to be the real values.
  listed.sha256 = base::sha256_hex(old_bytes);
  const std::string id2 = "fedcba9876543210fedcba9876543210";
  auto finished = entry(id2, "b.pdf", new_bytes.size());
  finished.sha256 = base::sha256_hex(new_bytes);
  ASSERT_TRUE(save_attach_index(dir.data(), {listed, finished}));
  // kId: the new bytes took the path but the index still lists the old ones: put the old back.
  dir.write("attachments/" + kId + ".pdf", new_bytes);
  dir.write("attachments/.old-" + kId + ".pdf", old_bytes);
  // id2: the index lists the new bytes already: the kept copy goes.
  dir.write("attachments/" + id2 + ".pdf", new_bytes);
  dir.write("attachments/.old-" + id2 + ".pdf", old_bytes);
  // Half-written files of several kinds follow, in the attachments folder and directly in the data
  // folder; the tidy has to cover both places.
  dir.write("attachments/.tmp-" + std::string(32, 'c'), "half an upload");
  dir.write("attachments/.index.json.tmp-77-0", "[");
  dir.write("attachments/." + kId + ".pdf.tmp-77-1", "%PD");
  dir.write(".fill-profile.json.tmp-77-2", "{");
  dir.write(".settings.json.tmp-77-3", "{");
  dir.write("fill-profile.json", "{}");
  dir.write("attachments/keep.txt", "not ours to remove");
  // Whole stored files that the index does not list, with their marks: a commit cut off before its
  // index write.
  dir.write("attachments/" + std::string(32, 'd') + ".pdf", "%PDF orphan");
  dir.write("attachments/.pending-" + std::string(32, 'd') + ".pdf", "");
  dir.write("attachments/" + std::string(32, 'e') + ".png", "orphan");
  dir.write("attachments/.pending-" + std::string(32, 'e') + ".png", "");

  tidy_after_abrupt_end(dir.data());

  EXPECT_EQ(dir.read("attachments/" + kId + ".pdf"), old_bytes);
  EXPECT_EQ(dir.read("attachments/" + id2 + ".pdf"), new_bytes);
  std::vector<std::string> left;
  // The whole tree is listed, names with a leading dot included, so a leftover that no single
  // check mentions would still show up.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.data())) {
    left.push_back(std::filesystem::relative(e.path(), dir.data()).string());
  }
  // The order of a directory walk is unspecified, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"attachments", "attachments/" + kId + ".pdf", "attachments/" + id2 + ".pdf",
                                            "attachments/index.json", "attachments/keep.txt", "fill-profile.json"}));
  TempDataDir empty;
  // The temporary folder is not created until something is written to it, and the tidy must not
  // create it either.
  tidy_after_abrupt_end(empty.data());  // no folder at all: nothing happens
  EXPECT_FALSE(std::filesystem::exists(empty.data()));
}

// What start-up does with a stored file, by what the index says of it and whether a change in
// progress marked it. Only a marked file that the index does not list is a leftover.
struct TidyCase {
  const char* name;
  // The test body compares these words one by one. "none" matches no branch, which is how the
  // index comes to be missing; a misspelt word would have the same effect.
  const char* index;  // "listed", "other extension" (the name edited by hand), "absent", "none", "torn"
  bool marked;
  bool file_stays;
};
void PrintTo(const TidyCase& c, std::ostream* os) { *os << c.name; }

class TidiesStoredFile : public ::testing::TestWithParam<TidyCase> {};
TEST_P(TidiesStoredFile, ByIndexAndMark) {
  const TidyCase& c = GetParam();
  TempDataDir dir;
  const std::string file = "attachments/" + kId + ".pdf";
  const std::string mark = "attachments/.pending-" + kId + ".pdf";
  const std::string index = c.index;
  dir.write(file, "%PDF stored");
  if (c.marked) dir.write(mark, "");
  if (index == "listed") {
    // The entry has size 12 and a digest that does not belong to "%PDF stored", yet the file is
    // expected to stay. A file counts as listed by its id and extension, not by its content.
    ASSERT_TRUE(save_attach_index(dir.data(), {entry(kId, "cv.pdf")}));
  }
  if (index == "other extension") {
    // The id is the same, but the entry now leads to a .docx path, so the .pdf on disk is a file
    // that the index does not list.
    ASSERT_TRUE(save_attach_index(dir.data(), {entry(kId, "cv.docx")}));
  }
  if (index == "absent") {
    ASSERT_TRUE(save_attach_index(dir.data(), {entry(std::string(32, 'b'), "b.pdf")}));
  }
  if (index == "torn") dir.write("attachments/index.json", "[");

  tidy_after_abrupt_end(dir.data());

  EXPECT_EQ(dir.exists(file), c.file_stays);
  // A mark outlives the tidy only while the index cannot be read.
  EXPECT_EQ(dir.exists(mark), c.marked && index == "torn");
}

// Without a mark the file stays in every row. With one it goes unless the index lists it or cannot
// be read. A missing index counts as an empty library, while a torn one might still have listed
// the file, so there both file and mark wait for a later start.
INSTANTIATE_TEST_SUITE_P(
    Table, TidiesStoredFile,
    ::testing::Values(
        TidyCase{"listed", "listed", false, true},
        // The read of such an entry fails, and its file stays for the user to mend the name.
        TidyCase{"name edited by hand to another extension", "other extension", false, true},
        TidyCase{"entry removed by hand", "absent", false, true}, TidyCase{"no index, unmarked", "none", false, true},
        TidyCase{"marked, listed: cut short after the index write", "listed", true, true},
        TidyCase{"marked, unlisted: a commit before its index write or a delete after it", "absent", true, false},
        TidyCase{"marked, the old extension of a replace after its index write", "other extension", true, false},
        TidyCase{"marked, no index: the first commit before its index write", "none", true, false},
        TidyCase{"marked, torn index", "torn", true, true}),
    testing::CaseName());

// The file of an entry whose name was edited to another extension: the read fails, a restart keeps
// the file, and once the name is mended the attachment reads again.
TEST(AttachTidy, AnEntryRenamedByHandKeepsItsFileAcrossARestart) {
  TempDataDir dir;
  const std::string bytes = "%PDF the user's résumé";
  auto listed = entry(kId, "cv.pdf", bytes.size());
  listed.sha256 = base::sha256_hex(bytes);
  ASSERT_TRUE(save_attach_index(dir.data(), {listed}));
  dir.write("attachments/" + kId + ".pdf", bytes);
  // Edits the text of the index as a user would, past the writer. The stored file keeps its .pdf
  // extension.
  dir.write("attachments/index.json", with(dir.read("attachments/index.json"), "cv.pdf", "cv.docx"));

  auto read = read_attachment_chunks(dir.data(), kId);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().rfind("无法读取附件文件：", 0), 0u) << read.error();
  // The file has no mark, so it stays although no entry leads to it at this moment.
  tidy_after_abrupt_end(dir.data());
  EXPECT_EQ(dir.read("attachments/" + kId + ".pdf"), bytes);

  dir.write("attachments/index.json", with(dir.read("attachments/index.json"), "cv.docx", "cv.pdf"));
  auto mended = read_attachment_chunks(dir.data(), kId);
  ASSERT_TRUE(mended) << mended.error();
  // The content is far below 262,144 bytes, so the result is a single chunk holding the base64 of
  // all of it.
  EXPECT_EQ(*mended, std::vector<std::string>{base::base64_encode(bytes)});
}

TEST(AttachTidy, KeepsEveryStoredFileWhileTheIndexCannotBeRead) {
  const std::string orphan = "attachments/" + std::string(32, 'd') + ".pdf";
  // The list type is spelt out because a string literal and nullptr have no common type to deduce
  // from. The null pointer means that no index is written.
  for (const char* index : std::initializer_list<const char*>{"[", nullptr}) {  // torn, then missing
    TempDataDir dir;
    dir.write(orphan, "%PDF maybe listed");
    if (index) dir.write("attachments/index.json", index);
    tidy_after_abrupt_end(dir.data());
    // Comparing the content and not just the presence also shows that the file was not changed. It
    // has no mark, which is why it survives a missing index as well.
    EXPECT_EQ(dir.read(orphan), "%PDF maybe listed") << (index ? "torn index" : "no index");
  }
}

}  // namespace
}  // namespace zorvel::stores
