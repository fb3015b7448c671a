// Uploads and management of the attachment library through the real dispatchers: the sequences of a
// page (sizes at the limit, kinds, chunk gaps, a raw '+', signatures, commit twice, the 20-entry cap,
// replaces), their exact replies, what stays on disk after each failure, and the bound on open uploads.
#include "stores/attach_actions.h"

#include <gtest/gtest.h>

#include "base/fs.h"
#include "base/sha256.h"
#include "stores/attach_store.h"
#include "support/attach_client.h"
#include "support/case_name.h"
#include "support/data_dir.h"

namespace zorvel::stores {
namespace {

using base::Json;
using testing::AttachClient;
using testing::TabsWorld;
using testing::TempDataDir;

const std::string kPdf = "%PDF-1.7 résumé body";
// The two literals are kept apart because a hex escape takes in every hex digit that follows: in
// "\x04docx" the 'd' would become part of the escape.
const std::string kDocx = std::string("PK\x03\x04", 4) + "docx body";
const std::string kJpeg = "\xFF\xD8\xFF\xE0 jpeg";
const std::string kPng = "\x89PNG\r\n png";

// The order of the members counts: w is built from dir's environment and c from w, and members are
// initialised in the order of their declaration.
struct Library {
  TempDataDir dir;
  TabsWorld w{dir.env()};
  AttachClient c{w};

  // Dereferences the loaded index, so it may only be called while the index can be read; the test
  // with a corrupt index reads the file itself. With no index written yet the result is empty.
  std::vector<AttachEntry> index() { return *load_attach_index(dir.data()); }
  // The files of the attachment folder, sorted.
  std::vector<std::string> files() {
    // Sorted because a directory is listed in no fixed order. The error code keeps a missing
    // folder from throwing: the loop then has nothing to visit and the result is empty.
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir.data() / "attachments", ec)) {
      out.push_back(e.path().filename());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The path comes from the id and the extension of the entry's name, in lower case: "简历.PDF" is
  // stored as <id>.pdf.
  std::string stored(const AttachEntry& e) {
    return dir.read("attachments/" + e.id + "." + attachment_extension(e.name));
  }
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The expected replies are built with the library's own functions, so comparing with them does not
// check the form of the JSON. The first test below does that against a literal text.
Json failure(const char* op, const std::string& msg) { return attach_error_reply(op, msg); }
Json success(const char* op, Json up = nullptr) { return attach_ok_reply(op, nullptr, std::move(up)); }

TEST(AttachReplies, AChunkRepliesWithTheExactCallback) {
  Library lib;
  auto up = lib.c.begin("resume", "a.pdf", 4)["up"].get<std::string>();
  // Drops the reply to attach-begin, so the chunk's callback is the only script left to compare.
  lib.w.fake->clear_evaluations();
  lib.c.chunk(up, 0, "%PDF");
  EXPECT_EQ(
      lib.w.scripts("main"),
      std::vector<std::string>{"window.__zorvelAttach&&window.__zorvelAttach("
                               "{\"list\":null,\"msg\":\"ok\",\"ok\":true,\"op\":\"attach-chunk\",\"up\":null});"});
}

TEST(AttachReplies, WithoutADataDirectoryEveryActionSaysSo) {
  TabsWorld w;  // no data directory
  AttachClient c(w);
  // Most of these requests also lack parameters, yet all get the same answer: the data directory
  // is checked before anything else.
  for (const char* action : {"attach-list", "attach-begin", "attach-chunk", "attach-commit", "attach-delete"}) {
    EXPECT_EQ(c.act(std::string("action=") + action + "&kind=resume"), failure(action, "app data dir unavailable"));
  }
}

TEST(AttachUpload, AResumeInChunksIsStoredWithItsDigestAndListed) {
  Library lib;
  // A library without an index lists an empty array and not null, which is what the other actions
  // send as their list.
  EXPECT_EQ(lib.c.act("action=attach-list"), attach_ok_reply("attach-list", Json::array(), nullptr));
  std::string bytes = "%PDF";
  // As 7 is odd, i * 7 runs through all 256 byte values, zeros and line breaks among them, so a
  // step that treated the bytes as text would change the digest. In pieces of 100,000 the 300,004
  // bytes take four chunks, the last of 4 bytes.
  for (int i = 0; i < 300'000; ++i) bytes.push_back(static_cast<char>(i * 7));
  auto r =
      lib.c.upload("resume", "简历.PDF", bytes, 100'000, "&note=" + testing::form_encode("秋招" + repeat("字", 40)));
  ASSERT_TRUE(r["ok"]) << r.dump();
  auto index = lib.index();
  ASSERT_EQ(index.size(), 1u);
  const AttachEntry& e = index[0];
  // The reply to a commit carries the new entry's id in "up", where attach-begin puts the id of
  // the upload.
  EXPECT_EQ(r, success("attach-commit", e.id));
  EXPECT_TRUE(is_attachment_id(e.id));
  EXPECT_EQ(e.kind, "resume");
  EXPECT_EQ(e.name, "简历.PDF");
  EXPECT_EQ(e.size, bytes.size());
  EXPECT_EQ(e.sha256, base::sha256_hex(bytes));
  EXPECT_EQ(e.mime, "application/pdf");
  EXPECT_EQ(e.added, "2026-01-01 00:00");        // the manual clock's start
  EXPECT_EQ(e.note, "秋招" + repeat("字", 28));  // its first 30 characters
  EXPECT_EQ(lib.stored(e), bytes);
  EXPECT_EQ(lib.files(), (std::vector<std::string>{e.id + ".pdf", "index.json"}));  // no temporary file left
  auto list = lib.c.act("action=attach-list");
  // An entry is listed with all its eight members, the name as the user gave it, capitals
  // included.
  EXPECT_EQ(list["list"], Json::array({Json{{"added", e.added},
                                            {"id", e.id},
                                            {"kind", "resume"},
                                            {"mime", "application/pdf"},
                                            {"name", "简历.PDF"},
                                            {"note", e.note},
                                            {"sha256", e.sha256},
                                            {"size", bytes.size()}}}));
}

struct BeginCase {
  const char* name;
  std::string query;
  std::string msg;  // "" for success
};
// Makes a failing case print its name; without it GoogleTest would show the struct's raw bytes.
void PrintTo(const BeginCase& c, std::ostream* os) { *os << c.name; }

class AttachBegin : public ::testing::TestWithParam<BeginCase> {};

// Each case has a library of its own, so none of them depends on the files of another.
TEST_P(AttachBegin, ChecksInOrder) {
  Library lib;
  auto r = lib.c.act("action=attach-begin&" + GetParam().query);
  if (GetParam().msg.empty()) {
    EXPECT_TRUE(r["ok"]) << r.dump();
    EXPECT_TRUE(is_attachment_id(r["up"].get<std::string>()));
    // A begin that succeeds makes the folder and the temporary file but does not write an index
    // yet.
    EXPECT_EQ(lib.files().size(), 1u);  // the empty temporary file
    EXPECT_EQ(lib.dir.read("attachments/.tmp-" + r["up"].get<std::string>()), "");
  } else {
    EXPECT_EQ(r, failure("attach-begin", GetParam().msg));
    // A refused begin does not even make the folder.
    EXPECT_FALSE(lib.dir.exists("attachments"));
  }
}

// The limits are whole mebibytes: 20 * 1,048,576 = 20,971,520 for a resume, 10,485,760 for a cert
// and 5,242,880 for photo and life. "a.p%2Fdf" decodes to "a.p/df" and becomes "a.pdf" once the
// slash is dropped, so it passes, while "a.pdf." has an empty extension and does not.
INSTANTIATE_TEST_SUITE_P(
    Table, AttachBegin,
    ::testing::Values(
        BeginCase{"resume pdf in capitals", "kind=resume&name=%E7%AE%80%E5%8E%86.PDF&size=10", ""},
        BeginCase{"kind compared exactly", "kind=Resume&name=a.pdf&size=10", "格式不支持"},
        BeginCase{"no kind", "name=a.pdf&size=10", "格式不支持"},
        BeginCase{"size at the limit", "kind=resume&name=a.pdf&size=20971520", ""},
        BeginCase{"size one above", "kind=resume&name=a.pdf&size=20971521", "文件太大（上限 20MB）"},
        BeginCase{"cert limit", "kind=cert&name=a.png&size=10485761", "文件太大（上限 10MB）"},
        BeginCase{"photo limit", "kind=photo&name=a.jpg&size=5242881", "文件太大（上限 5MB）"},
        // The size is checked before the extension.
        BeginCase{"too big and wrong extension", "kind=life&name=a.gif&size=5242881", "文件太大（上限 5MB）"},
        BeginCase{"size 0 passes", "kind=resume&name=a.pdf&size=0", ""},
        BeginCase{"photo as pdf", "kind=photo&name=a.pdf&size=1", "格式不支持"},
        BeginCase{"cert as jpeg", "kind=cert&name=a.JPEG&size=1", ""},
        BeginCase{"no name", "kind=resume&size=1", "格式不支持"},
        BeginCase{"name ending in a dot", "kind=resume&name=a.pdf.&size=1", "格式不支持"},
        BeginCase{"slashes dropped before the extension is taken", "kind=resume&name=a.p%2Fdf&size=1", ""},
        BeginCase{"replace of an unknown id", "kind=resume&name=a.pdf&size=1&replace=0123456789abcdef0123456789abcdef",
                  "要替换的附件不存在"}),
    testing::CaseName());

TEST(AttachUpload, NoSizeOrANegativeOneDeclaresZeroAndAnyByteIsTooMuch) {
  Library lib;
  // All of these read as 0, including the last one, which is larger than 64 bits can hold: it is
  // neither cut to the maximum nor refused at the begin. The first byte then goes past the
  // declared size, and the message still gives the limit of the kind.
  for (const char* size : {"", "&size=-5", "&size=", "&size=%2B", "&size=99999999999999999999"}) {
    SCOPED_TRACE(size);
    auto up = lib.c.act(std::string("action=attach-begin&kind=resume&name=a.pdf") + size)["up"].get<std::string>();
    EXPECT_EQ(lib.c.chunk(up, 0, "%"), failure("attach-chunk", "文件太大（上限 20MB）"));
    // The refusal removes the temporary file and ends the upload, so a further chunk finds
    // nothing.
    EXPECT_FALSE(lib.dir.exists("attachments/.tmp-" + up));
    EXPECT_EQ(lib.c.chunk(up, 1, "%"), failure("attach-chunk", "上传不存在或已结束"));
  }
}

TEST(AttachUpload, ChunksPastTheDeclaredSizeOrTheLimitEndTheUpload) {
  Library lib;
  auto up = lib.c.begin("resume", "a.pdf", 5)["up"].get<std::string>();
  EXPECT_EQ(lib.c.chunk(up, 0, "%PDF"), success("attach-chunk"));
  // 4 bytes are in and 2 more make 6, above the declared 5. The kind's limit of 20 MB is far off,
  // but the message is the same.
  EXPECT_EQ(lib.c.chunk(up, 1, "xy"), failure("attach-chunk", "文件太大（上限 20MB）"));
  EXPECT_EQ(lib.c.commit(up), failure("attach-commit", "上传不存在或已结束"));
  EXPECT_TRUE(lib.files().empty());
  // Exactly at the limit passes (the whole 20 MiB in one chunk).
  const std::string big = "%PDF" + std::string(20'971'520 - 4, 'z');
  auto r = lib.c.upload("resume", "big.pdf", big, big.size());
  EXPECT_TRUE(r["ok"]) << r.dump();
}

TEST(AttachUpload, ChunkNumbersMustFollowOneAnother) {
  Library lib;
  auto up = lib.c.begin("resume", "a.pdf", 6)["up"].get<std::string>();
  EXPECT_EQ(lib.c.chunk(up, 0, "%P"), success("attach-chunk"));
  EXPECT_EQ(lib.c.chunk(up, 1, "DF"), success("attach-chunk"));
  // The numbers start at 0 and go up by one. The three chunks of 2 bytes make "%PDF-1", the 6
  // bytes declared, so the commit passes.
  EXPECT_EQ(lib.c.chunk(up, 2, "-1"), success("attach-chunk"));
  EXPECT_TRUE(lib.c.commit(up)["ok"]);

  auto skip = lib.c.begin("resume", "b.pdf", 6)["up"].get<std::string>();
  // A gap ends the upload at once. The message names the number that was due, but sending it
  // afterwards comes too late, as the next lines show.
  EXPECT_EQ(lib.c.chunk(skip, 1, "%P"), failure("attach-chunk", "分块序号不连续（期望 0）"));
  EXPECT_FALSE(lib.dir.exists("attachments/.tmp-" + skip));
  EXPECT_EQ(lib.c.chunk(skip, 0, "%P"), failure("attach-chunk", "上传不存在或已结束"));

  auto repeat = lib.c.begin("resume", "c.pdf", 6)["up"].get<std::string>();
  EXPECT_EQ(lib.c.chunk(repeat, 0, "%P"), success("attach-chunk"));
  // A chunk sent twice counts as a gap too, so a page cannot simply repeat a chunk whose reply it
  // missed; it has to begin again.
  EXPECT_EQ(lib.c.chunk(repeat, 0, "%P"), failure("attach-chunk", "分块序号不连续（期望 1）"));
  // A request without "up" is answered like one for an unknown upload.
  EXPECT_EQ(lib.c.act("action=attach-chunk&seq=0&data=QQ%3D%3D"), failure("attach-chunk", "上传不存在或已结束"));
}

TEST(AttachUpload, Base64ThatDoesNotDecodeLeavesTheUploadAsItWas) {
  Library lib;
  auto up = lib.c.begin("resume", "a.pdf", 5)["up"].get<std::string>();
  // "JVBERg+" with a raw '+' arrives as a blank; so do spaces, line breaks and misplaced padding.
  for (const char* data :
       {"JVBE+g%3D%3D", "JVB%20Rg%3D%3D", "JVBERg%3D%3D%0A", "JV%3DERg%3D%3D", "JVBER", "JVBERg-_"}) {
    SCOPED_TRACE(data);
    EXPECT_EQ(lib.c.act("action=attach-chunk&up=" + up + "&seq=0&data=" + data),
              failure("attach-chunk", "分块数据不是合法 base64"));
  }
  // The upload goes on at chunk 0; "QR==" decodes like "QQ==" (the unused bits are ignored).
  EXPECT_EQ(lib.c.act("action=attach-chunk&up=" + up + "&seq=0&data=JVBERg%3D%3D"), success("attach-chunk"));
  // Q and R are 16 and 17, in bits 010000 and 010001. The first eight bits give 0x41, "A", and the
  // last four, 0001, are dropped, so the stored file is "%PDF" and "A".
  EXPECT_EQ(lib.c.act("action=attach-chunk&up=" + up + "&seq=1&data=QR%3D%3D"), success("attach-chunk"));
  EXPECT_TRUE(lib.c.commit(up)["ok"]);
  EXPECT_EQ(lib.stored(lib.index()[0]), "%PDFA");
  // No data at all is a chunk of no bytes.
  auto empty = lib.c.begin("resume", "e.pdf", 0)["up"].get<std::string>();
  EXPECT_EQ(lib.c.act("action=attach-chunk&up=" + empty + "&seq=0"), success("attach-chunk"));
}

TEST(AttachCommit, ChecksSizeAndSignatureAndEndsTheUploadWhateverHappens) {
  Library lib;
  // Nothing was sent and nothing declared, so the sizes agree (0 == 0) and it is the signature
  // that fails.
  auto none = lib.c.begin("resume", "a.pdf", 0)["up"].get<std::string>();
  EXPECT_EQ(lib.c.commit(none), failure("attach-commit", "文件内容与扩展名不符"));  // an empty file is never stored
  EXPECT_EQ(lib.c.upload("photo", "p.png", kJpeg), failure("attach-commit", "文件内容与扩展名不符"));
  EXPECT_EQ(lib.c.upload("resume", "a.docx", kPdf), failure("attach-commit", "文件内容与扩展名不符"));
  // Three of the four bytes of "%PDF": a file shorter than its signature does not match.
  EXPECT_EQ(lib.c.upload("resume", "a.pdf", "%PD"), failure("attach-commit", "文件内容与扩展名不符"));
  auto short_up = lib.c.begin("resume", "a.pdf", 5)["up"].get<std::string>();
  lib.c.chunk(short_up, 0, "%PD");
  // "%PD" would fail at the signature as well, but the size is compared first, so the message
  // gives 3 and 5.
  EXPECT_EQ(lib.c.commit(short_up), failure("attach-commit", "文件大小与声明不符（3 != 5）"));
  EXPECT_TRUE(lib.files().empty());  // every temporary file removed
  EXPECT_TRUE(lib.index().empty());

  // The first commit ends the upload, so the second finds none and adds no second entry.
  auto twice = lib.c.begin("photo", "p.jpg", kJpeg.size())["up"].get<std::string>();
  lib.c.chunk(twice, 0, kJpeg);
  EXPECT_TRUE(lib.c.commit(twice)["ok"]);
  EXPECT_EQ(lib.c.commit(twice), failure("attach-commit", "上传不存在或已结束"));
  EXPECT_EQ(lib.index().size(), 1u);
}

TEST(AttachCommit, KindsAndTheirMediaTypes) {
  Library lib;
  struct Case {
    const char* kind;
    const char* name;
    std::string bytes;
    const char* mime;
  };
  // The media type goes with the extension and not with the kind: "p.jpeg" and "l.JPG" both give
  // image/jpeg, and a pdf has the same type as a resume or as a cert.
  for (const Case& k :
       {Case{"resume", "a.doc", "\xD0\xCF\x11\xE0 doc", "application/msword"},
        Case{"resume", "a.docx", kDocx, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        Case{"cert", "c.pdf", kPdf, "application/pdf"}, Case{"cert", "c.png", kPng, "image/png"},
        Case{"photo", "p.jpeg", kJpeg, "image/jpeg"}, Case{"life", "l.JPG", kJpeg, "image/jpeg"}}) {
    auto r = lib.c.upload(k.kind, k.name, k.bytes);
    ASSERT_TRUE(r["ok"]) << k.name << r.dump();
    // New entries go to the end of the index, so the last one is that of this upload.
    EXPECT_EQ(lib.index().back().mime, k.mime);
  }
}

TEST(AttachLimit, TwentyEntriesStopNewUploadsButNotReplaces) {
  Library lib;
  for (int i = 0; i < 19; ++i) {
    // Appended, not "p" + std::to_string(i): g++ 12 at -O3 reports a false -Wrestrict there.
    const std::string name = std::string("p").append(std::to_string(i)).append(".jpg");
    ASSERT_TRUE(lib.c.upload("photo", name, kJpeg)["ok"]);
  }
  // Two uploads begun at 19 entries both commit: uploads in progress do not count.
  auto a = lib.c.begin("photo", "a.jpg", kJpeg.size())["up"].get<std::string>();
  auto b = lib.c.begin("photo", "b.jpg", kJpeg.size())["up"].get<std::string>();
  for (const auto& up : {a, b}) {
    lib.c.chunk(up, 0, kJpeg);
    EXPECT_TRUE(lib.c.commit(up)["ok"]);
  }
  // The number of entries is checked at the begin and not at the commit, so 19 entries and two
  // open uploads end in 21. Code that reads the index must not take 20 as its largest size.
  EXPECT_EQ(lib.index().size(), 21u);
  EXPECT_EQ(lib.c.begin("photo", "c.jpg", 1), failure("attach-begin", "最多 20 个附件"));
  const std::string first = lib.index()[0].id;
  // A replace adds no entry, so it is let through even above the limit.
  EXPECT_TRUE(lib.c.begin("photo", "c.jpg", 1, "&replace=" + first)["ok"]);
}

TEST(AttachReplace, KeepsIdAndAddedTimeMovesToTheEndAndTakesTheNewFile) {
  Library lib;
  ASSERT_TRUE(lib.c.upload("resume", "old.pdf", kPdf, 65536, "&note=old")["ok"]);
  ASSERT_TRUE(lib.c.upload("photo", "p.jpg", kJpeg)["ok"]);
  const AttachEntry old = lib.index()[0];
  // The clock moves on so that the time of the replace differs from that of the first upload; the
  // entry must keep the first.
  lib.w.clock.advance(std::chrono::hours(30));
  // A replace goes through the same check of kind and extension as a new upload, and when refused
  // it leaves the entry as it was for the next one.
  auto r = lib.c.upload("cert", "new.docx", kDocx, 65536, "&note=new&replace=" + old.id);
  EXPECT_EQ(r["ok"], false);  // a cert cannot be a docx
  r = lib.c.upload("resume", "新.DOCX", kDocx, 65536, "&note=new&replace=" + old.id);
  ASSERT_EQ(r, success("attach-commit", old.id));
  auto index = lib.index();
  ASSERT_EQ(index.size(), 2u);
  // The photo was second and is now first, as the replaced entry was taken out and added again at
  // the end.
  EXPECT_EQ(index[0].kind, "photo");
  EXPECT_EQ(index[1], (AttachEntry{old.id, "resume", "新.DOCX", kDocx.size(), base::sha256_hex(kDocx),
                                   std::string(extension_rule("docx").mime), old.added, "new"}));
  // Only the docx file is left under the id.
  auto files = lib.files();
  EXPECT_EQ(std::count(files.begin(), files.end(), old.id + ".docx"), 1);
  EXPECT_EQ(std::count(files.begin(), files.end(), old.id + ".pdf"), 0);
  EXPECT_EQ(lib.stored(index[1]), kDocx);
  // The new docx, the photo and index.json.
  EXPECT_EQ(files.size(), 3u);

  // Same extension: the new bytes replace the old under the same path, nothing else is left.
  const std::string again = "%PDF again";
  // The extra "2" makes these bytes differ from those already stored, so the check shows that the
  // file was really written again.
  ASSERT_TRUE(lib.c.upload("resume", "again.docx", kDocx + "2", 65536, "&replace=" + old.id)["ok"]);
  EXPECT_EQ(lib.stored(lib.index()[1]), kDocx + "2");
  EXPECT_EQ(lib.files().size(), 3u);
}

TEST(AttachReplace, TheReplacedEntryGoneBeforeTheCommit) {
  Library lib;
  ASSERT_TRUE(lib.c.upload("resume", "old.pdf", kPdf)["ok"]);
  const std::string id = lib.index()[0].id;
  // The id is still there at the begin, which therefore passes. It is looked up again at the
  // commit, and an entry deleted in between is an error: the file is not stored as a new
  // attachment.
  auto up = lib.c.begin("resume", "new.pdf", kPdf.size(), "&replace=" + id)["up"].get<std::string>();
  lib.c.chunk(up, 0, kPdf);
  EXPECT_TRUE(lib.c.act("action=attach-delete&id=" + id)["ok"]);
  EXPECT_EQ(lib.c.commit(up), failure("attach-commit", "要替换的附件不存在"));
}

// A folder that refuses writes during a replace (the stored file's write, or the index's) leaves the
// old attachment whole and listed, for a replace with the same extension and with another one.
TEST(AttachReplace, AFailedWriteLeavesTheOldAttachmentListedAndWhole) {
  // Two names, two files to fail and three steps of the write make 12 failed replaces. With
  // "new.pdf" the new file goes to the path of the old one; with "new.docx" it gets a path beside
  // it.
  for (const char* new_name : {"new.pdf", "new.docx"}) {
    for (bool index_fails : {false, true}) {
      SCOPED_TRACE(std::string(new_name) + (index_fails ? " index" : " file"));
      Library lib;
      ASSERT_TRUE(lib.c.upload("resume", "old.pdf", kPdf)["ok"]);
      const AttachEntry old = lib.index()[0];
      // The bytes must fit the extension, or the commit would stop at the signature and never get
      // to the write that is meant to fail.
      const std::string bytes = std::string(new_name).ends_with("pdf") ? "%PDF new" : kDocx;
      const std::string file = index_fails ? "index.json" : old.id + "." + attachment_extension(new_name);
      for (auto step :
           {base::AtomicWriteStep::CreateTemp, base::AtomicWriteStep::Write, base::AtomicWriteStep::Rename}) {
        // Lives for one round of the loop, so each round fails at its own step. The rounds share
        // one library: each starts from what the failed one before it left, and the checks after
        // the loop cover all three.
        base::AtomicWriteFault fault(step, file);
        auto r = lib.c.upload("resume", new_name, bytes, 65536, "&replace=" + old.id);
        EXPECT_FALSE(r["ok"]);
        const std::string msg = r["msg"];
        // Only the start of the message is compared; it tells which of the two writes failed.
        EXPECT_EQ(msg.rfind(index_fails ? "无法写入附件索引：" : "无法写入附件文件：", 0), 0u) << msg;
      }
      EXPECT_EQ(lib.index(), std::vector<AttachEntry>{old});
      EXPECT_EQ(lib.stored(old), kPdf);
      auto files = lib.files();
      // Temporary files are taken out of the comparison, so this test makes no claim about them.
      // What must be gone is a docx that was written before the index failed.
      files.erase(
          std::remove_if(files.begin(), files.end(), [](const std::string& f) { return f.starts_with(".tmp-"); }),
          files.end());
      EXPECT_EQ(files, (std::vector<std::string>{old.id + ".pdf", "index.json"}));
    }
  }
}

TEST(AttachReplace, AReadOnlyFolderLeavesTheOldAttachmentListed) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the fault seam test covers this";
  Library lib;
  ASSERT_TRUE(lib.c.upload("resume", "old.pdf", kPdf)["ok"]);
  const AttachEntry old = lib.index()[0];
  // Begin and chunk come before the change of permissions, as both write the temporary file; only
  // the commit is to meet the folder that refuses writes.
  auto up = lib.c.begin("resume", "new.pdf", 8, "&replace=" + old.id)["up"].get<std::string>();
  lib.c.chunk(up, 0, "%PDF new");
  std::filesystem::permissions(lib.dir.data() / "attachments",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(lib.c.commit(up)["ok"]);
  // Gives the rights back before the test ends, so that the folder can be emptied when the data
  // directory is removed.
  std::filesystem::permissions(lib.dir.data() / "attachments", std::filesystem::perms::owner_all);
  EXPECT_EQ(lib.index(), std::vector<AttachEntry>{old});
  EXPECT_EQ(lib.stored(old), kPdf);
}

TEST(AttachDelete, RemovesEntryAndFileAndToleratesAFileGoneByHand) {
  Library lib;
  ASSERT_TRUE(lib.c.upload("resume", "a.pdf", kPdf)["ok"]);
  ASSERT_TRUE(lib.c.upload("photo", "b.jpg", kJpeg)["ok"]);
  auto index = lib.index();
  EXPECT_EQ(lib.c.act("action=attach-delete&id=" + index[0].id), success("attach-delete"));
  EXPECT_EQ(lib.index(), std::vector<AttachEntry>{index[1]});
  EXPECT_FALSE(lib.dir.exists("attachments/" + index[0].id + ".pdf"));
  // The file is taken away behind the library's back. The delete still succeeds, because otherwise
  // the entry could never be removed from the list.
  std::filesystem::remove(lib.dir.data() / "attachments" / (index[1].id + ".jpg"));
  EXPECT_EQ(lib.c.act("action=attach-delete&id=" + index[1].id), success("attach-delete"));
  EXPECT_TRUE(lib.index().empty());
  // Once the entry is gone the same delete fails: the index decides whether an attachment exists,
  // not the file.
  EXPECT_EQ(lib.c.act("action=attach-delete&id=" + index[1].id), failure("attach-delete", "附件不存在"));
  EXPECT_EQ(lib.c.act("action=attach-delete"), failure("attach-delete", "附件不存在"));
}

TEST(AttachDelete, AFailedIndexWriteKeepsTheFile) {
  Library lib;
  ASSERT_TRUE(lib.c.upload("resume", "a.pdf", kPdf)["ok"]);
  const AttachEntry e = lib.index()[0];
  {
    // Fails the step that would put the new index in place. The file is still there afterwards, so
    // it is removed only once the index has been written; the other way round, the list could name
    // an attachment without its file.
    base::AtomicWriteFault fault(base::AtomicWriteStep::Rename, "index.json");
    auto r = lib.c.act("action=attach-delete&id=" + e.id);
    EXPECT_EQ(r["msg"].get<std::string>().rfind("无法写入附件索引：", 0), 0u);
  }
  EXPECT_EQ(lib.index(), std::vector<AttachEntry>{e});
  EXPECT_EQ(lib.stored(e), kPdf);
}

TEST(AttachIndexFaults, ACorruptIndexStopsEveryChangeAndIsLeftAsItIs) {
  Library lib;
  // Valid JSON, but a number where an entry should be. Even a begin, which writes no entry, is
  // refused.
  lib.dir.write("attachments/index.json", "[1]");
  const std::string msg = "附件索引损坏：invalid type: number, expected struct AttachEntry at line 1 column 2";
  EXPECT_EQ(lib.c.act("action=attach-list"), failure("attach-list", msg));
  EXPECT_EQ(lib.c.begin("resume", "a.pdf", 4), failure("attach-begin", msg));
  EXPECT_EQ(lib.c.act("action=attach-delete&id=x"), failure("attach-delete", msg));
  // A sound index lets an upload begin; it is then damaged again so that the commit is the first
  // to meet it.
  lib.dir.write("attachments/index.json", "[]");
  auto up = lib.c.begin("resume", "a.pdf", 4)["up"].get<std::string>();
  lib.c.chunk(up, 0, "%PDF");
  lib.dir.write("attachments/index.json", "[1]");
  EXPECT_EQ(lib.c.commit(up), failure("attach-commit", msg));
  // The commit must not write a new index over the damaged one, as that would lose whatever could
  // still be saved from it.
  EXPECT_EQ(lib.dir.read("attachments/index.json"), "[1]");
}

TEST(AttachUploads, TheOldestOpenUploadMakesWayBeyondTheBound) {
  Library lib;
  std::vector<std::string> ups;
  // Runs up to and including the bound, so one upload too many is begun. The last begin succeeds,
  // and it is the first upload that is ended for it, its temporary file included.
  for (size_t i = 0; i <= kMaxOpenUploads; ++i) ups.push_back(lib.c.begin("resume", "a.pdf", 4)["up"]);
  EXPECT_EQ(lib.c.chunk(ups[0], 0, "%PDF"), failure("attach-chunk", "上传不存在或已结束"));
  EXPECT_FALSE(lib.dir.exists("attachments/.tmp-" + ups[0]));
  // All the others were left alone and can still be finished.
  for (size_t i = 1; i < ups.size(); ++i) {
    EXPECT_EQ(lib.c.chunk(ups[i], 0, "%PDF"), success("attach-chunk"));
    EXPECT_TRUE(lib.c.commit(ups[i])["ok"]);
  }
}

TEST(AttachReplies, TheProfilePageIsAnsweredInItsOwnView) {
  Library lib;
  // The profile page is a view of its own beside "main". The last check shows that the reply goes
  // to it alone and is not sent to the main view as well.
  ASSERT_TRUE(lib.w.fake->add_child_webview("main", {.label = "profile", .url = "data:text/html,x"}, {0, 42}, {1, 1}));
  shell::dispatch_profile_hook(lib.w.app,
                               *base::parse_url("https://www.zorveljobs.com/__profile_hook__?action=attach-list"),
                               shell::HookSender{"", "data:text/html,x"});
  EXPECT_EQ(testing::last_callback(lib.w, "profile", "__zorvelAttach"),
            attach_ok_reply("attach-list", Json::array(), nullptr));
  EXPECT_TRUE(lib.w.scripts("main").empty());
}

TEST(AttachReplies, LineSeparatorsInNamesAreEscaped) {
  Library lib;
  // U+2028 and U+2029 may stand unescaped in a JSON string, but JavaScript before ES2019 took them
  // for line ends inside a string literal, so a script holding them would not have parsed.
  ASSERT_TRUE(lib.c.upload("resume", "a\xE2\x80\xA8\xE2\x80\xA9.pdf", kPdf)["ok"]);
  lib.c.act("action=attach-list");
  const std::string script = lib.w.scripts("main").back();
  EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_NE(script.find("a\\u2028\\u2029.pdf"), std::string::npos);
}

TEST(AttachParams, NumbersAndLimitTexts) {
  struct Case {
    const char* text;
    uint64_t value;
  };
  // Digits with at most one leading '+' are read, up to the largest 64-bit value. One more than
  // that gives 0, as do blanks, signs, exponents, hex and full-width digits, so a caller cannot
  // tell a bad number from a real 0.
  for (const Case& c :
       {Case{"0", 0}, Case{"12", 12}, Case{"+12", 12}, Case{"007", 7}, Case{"18446744073709551615", UINT64_MAX},
        Case{"18446744073709551616", 0}, Case{"", 0}, Case{"+", 0}, Case{"-5", 0}, Case{"++1", 0}, Case{" 1", 0},
        Case{"1 ", 0}, Case{"1e3", 0}, Case{"0x10", 0}, Case{"１", 0}}) {
    EXPECT_EQ(number_param(c.text), c.value) << c.text;
  }
  EXPECT_EQ(limit_text_at_start(20'971'520), "20MB");
  EXPECT_EQ(limit_text_at_start(5'242'880), "5MB");
  // Whole mebibytes are given in MB. 1,572,865 bytes is no whole number of them, so it is given in
  // KB and rounded down: 1,572,865 / 1024 is just above 1536.
  EXPECT_EQ(limit_text_at_chunk(10'485'760), "10MB");
  EXPECT_EQ(limit_text_at_chunk(1'572'864 + 1), "1536KB");
}

}  // namespace
}  // namespace zorvel::stores
