// The native input guard and its road: the request read from the hook, the guard's rules, the
// "[native]" line and the answer in the tab's fill world, the token check and the worker bound.
#include "fill/native_input.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "fill/fill_workers.h"
#include "support/fill_world.h"

namespace zorvel::fill {
namespace {

using testing::FillWorld;

// Parsing takes the whole string or nothing: digits of an unsigned 64-bit value with at most one
// plus in front, so "007" gives 7 while "7a" does not give 7. The plus matters on the road below,
// where a query sends "%2B5" and is answered as 5.
TEST(NativeRequestId, UnsignedDecimalWithOptionalPlus) {
  EXPECT_EQ(parse_request_id("+7"), 7u);
  EXPECT_EQ(parse_request_id("007"), 7u);
  EXPECT_EQ(parse_request_id("18446744073709551615"), 18446744073709551615u);
  // Each of these gives nullopt, not 0, which lets the caller tell a bad id from a real one; the
  // road then answers "bad-id" under id 0.
  const char* bad[] = {
      "",                      // empty
      "+",                     // a lone sign
      "-1",                    // negative
      "7a",                    // another character
      " 7",                    // a blank
      "++7",                   // two signs
      "18446744073709551616",  // one above the largest
  };
  for (const char* b : bad) EXPECT_EQ(parse_request_id(b), std::nullopt) << b;
}

// One request with the verdict expected for it. The fields are copied into a fresh
// NativeInputRequest for each row, except active, which is passed to the check beside the request.
struct GuardRow {
  const char* why;
  NativeOp op;
  std::string text;  // typed text or key name
  std::string target_text;
  std::string target_type;
  // For a key, the point decides whether the target is looked at: Tab on "下一步" is refused with a
  // point and passes without one.
  bool has_point;
  bool enter_safe;
  bool active;
  // nullopt means the guard lets the input through; otherwise this is the exact reason code the
  // page would receive.
  std::optional<std::string> reason;
};

// The rows also pin the order of the rules. An inactive tab is reported before a submit target,
// and allowed words are tried before submit words, so "取消提交" passes although it contains "提交".
// Lower-casing does not fold width: "ＳＵＢＭＩＴ" becomes full-width small letters, which do not match
// the ASCII word.
TEST(CheckNativeInput, Table) {
  // Exactly the longest text accepted; the "type 2001" row adds one character to cross the limit.
  const std::string k2000(2000, 'a');
  const GuardRow rows[] = {
      {"plain click", NativeOp::Click, "", "选择", "", true, false, true, std::nullopt},
      {"inactive wins over everything", NativeOp::Key, "F5", "提交", "submit", true, false, false, "tab-not-active"},
      {"submit type, any case", NativeOp::Click, "", "随便", "Submit", true, false, true, "blocked-submit"},
      {"plus and blanks before an add word", NativeOp::Click, "", "  + 添加", "", true, false, true, std::nullopt},
      {"full-width plus before an add word", NativeOp::Click, "", "＋添加", "", true, false, true, std::nullopt},
      {"allow list tested first", NativeOp::Click, "", "取消提交", "", true, false, true, std::nullopt},
      {"add then submit still passes", NativeOp::Click, "", "添加并提交", "", true, false, true, std::nullopt},
      {"确认申请", NativeOp::Click, "", "确认申请", "", true, false, true, "blocked-submit"},
      {"Apply now", NativeOp::Click, "", "Apply now", "", true, false, true, "blocked-submit"},
      {"Next alone", NativeOp::Click, "", "Next", "", true, false, true, "blocked-submit"},
      {"NEXT STEP with a blank", NativeOp::Click, "", "NEXT   STEP", "", true, false, true, "blocked-submit"},
      {"nextstep written together", NativeOp::Click, "", "nextstep", "", true, false, true, std::nullopt},
      {"申请 alone", NativeOp::Click, "", "申请", "", true, false, true, "blocked-submit"},
      {"申请表 is no button word", NativeOp::Click, "", "申请表", "", true, false, true, std::nullopt},
      {"full-width letters lower-cased", NativeOp::Click, "", "ＳＵＢＭＩＴ", "", true, false, true, std::nullopt},
      {"Cyrillic capitals lower-cased", NativeOp::Click, "", "SEND ДАННЫЕ", "", true, false, true, "blocked-submit"},
      {"a key with a point passes the submit test", NativeOp::Key, "Tab", "下一步", "", true, false, true,
       "blocked-submit"},
      {"a key without a point skips it", NativeOp::Key, "Tab", "下一步", "", false, false, true, std::nullopt},
      {"Enter with enter_safe", NativeOp::Key, "Enter", "", "", false, true, true, std::nullopt},
      {"Enter without", NativeOp::Key, "Enter", "", "", false, false, true, "blocked-enter"},
      {"enter in lower case", NativeOp::Key, "enter", "", "", false, true, true, "bad-key"},
      {"a letter key", NativeOp::Key, "a", "", "", false, false, true, "bad-key"},
      {"empty key", NativeOp::Key, "", "", "", false, false, true, "bad-key"},
      {"each allowed key", NativeOp::Key, "Backspace", "", "", false, false, true, std::nullopt},
      {"type 2000 characters", NativeOp::Type, k2000, "", "", true, false, true, std::nullopt},
      {"type 2000 CJK characters (6000 bytes)", NativeOp::Type,
       [] {
         // Three bytes each make 6000 bytes, so this row passes only if the limit counts
         // characters, not bytes.
         std::string s;
         for (int i = 0; i < 2000; ++i) s += "字";
         return s;
       }(),
       "", "", true, false, true, std::nullopt},
      {"type 2001", NativeOp::Type, k2000 + "b", "", "", true, false, true, "bad-text"},
      {"type nothing", NativeOp::Type, "", "", "", true, false, true, "bad-text"},
      {"type into a submit button", NativeOp::Type, "x", "提交", "", true, false, true, "blocked-submit"},
  };
  for (const auto& row : rows) {
    NativeInputRequest r;
    r.op = row.op;
    r.text = row.text;
    r.target_text = row.target_text;
    r.target_type = row.target_type;
    r.has_point = row.has_point;
    r.enter_safe = row.enter_safe;
    EXPECT_EQ(check_native_input(r, row.active), row.reason) << row.why;
  }
}

// Start of the script that answers a request; id, success flag and quoted reason follow. The &&
// makes it a no-op in a world where the callback is not defined.
const std::string kNativeDone = "window.__zorvelNativeDone&&window.__zorvelNativeDone(";

// Members initialise in declaration order and depend on it: the tab needs the world, and the token
// needs the tab.
struct NativeRoad : ::testing::Test {
  FillWorld f;
  std::string tab = f.open_tab("https://jobs.example.com/apply");
  std::string token = f.inject(tab);
};

TEST_F(NativeRoad, AWellFormedRequestIsLoggedAndAnsweredUnsupported) {
  ASSERT_EQ(token.size(), 32u);
  // The hook returns false here as it does for ignored requests, so its result says nothing about
  // acceptance; only the callback does.
  EXPECT_FALSE(f.hook(tab, "action=native&id=%2B5&op=click&x=10.5&y=20&target_text=%E9%80%89%E6%8B%A9", token));
  auto replies = f.wait_callbacks(tab, kNativeDone, 1);
  ASSERT_EQ(replies.size(), 1u);
  // "unsupported-platform" shows that the guard passed the request, since a refusal would carry
  // the guard's own reason.
  EXPECT_EQ(replies[0], kNativeDone + "5,false,\"unsupported-platform\")");
  EXPECT_TRUE(f.w.log.contains("[native] id=5 op=click -> false unsupported-platform"));
}

TEST_F(NativeRoad, TypedTextComesFromTheFragment) {
  const std::string long_text = "t=" + std::string(2001, 'x');
  f.hook(tab, "action=native&id=1&op=type&x=1&y=1", token, "t=%E5%BC%A0%E4%B8%89");
  f.hook(tab, "action=native&id=2&op=type&x=1&y=1", token, long_text);
  f.hook(tab, "action=native&id=3&op=type&x=1&y=1", token);  // no text at all
  auto replies = f.wait_callbacks(tab, kNativeDone, 3);
  // Answers may arrive in another order than the requests. The texts first differ at the id, so
  // sorting puts them in id order.
  std::sort(replies.begin(), replies.end());
  EXPECT_EQ(replies,
            (std::vector<std::string>{kNativeDone + "1,false,\"unsupported-platform\")",
                                      kNativeDone + "2,false,\"bad-text\")", kNativeDone + "3,false,\"bad-text\")"}));
}

// Where the id itself is unusable the answer carries 0; otherwise the parsed id is kept, so the
// page can match the error to its request.
TEST_F(NativeRoad, MalformedRequestsAreAnsweredAtOnceWithoutALogLine) {
  struct Row {
    const char* query;
    const char* reply;
  } rows[] = {
      {"action=native&op=click&x=1&y=1", "0,false,\"bad-id\")"},
      {"action=native&id=-1&op=click&x=1&y=1", "0,false,\"bad-id\")"},
      {"action=native&id=7a&op=click&x=1&y=1", "0,false,\"bad-id\")"},
      {"action=native&id=4&op=tap&x=1&y=1", "4,false,\"bad-op\")"},
      {"action=native&id=4&x=1&y=1", "4,false,\"bad-op\")"},
      {"action=native&id=6&op=click&x=1", "6,false,\"bad-point\")"},
      {"action=native&id=6&op=type&x=1&y=north", "6,false,\"bad-point\")"},
  };
  for (const auto& row : rows) {
    // Leaves only this row's answer to compare, so a second or late script would fail the equality
    // below.
    f.w.fake->clear_evaluations();
    f.hook(tab, row.query, token);
    // Answered from the dispatcher: queued for the UI thread without any worker.
    f.w.fake->run_pending();
    EXPECT_EQ(f.world_scripts(tab), std::vector<std::string>{kNativeDone + row.reply}) << row.query;
  }
  // rfind with position 0 tests only the start of the line, so this means no line begins with
  // "[native]".
  for (const auto& line : f.w.log.lines()) EXPECT_EQ(line.rfind("[native]", 0), std::string::npos) << line;
}

TEST_F(NativeRoad, AKeyNeedsNoPointAndAnInactiveTabIsRefusedFirst) {
  f.hook(tab, "action=native&id=1&op=key&key=Escape", token);
  ASSERT_EQ(f.wait_callbacks(tab, kNativeDone, 1).back(), kNativeDone + "1,false,\"unsupported-platform\")");
  // The first answer has been awaited above, so that request was judged while its tab was still
  // active.
  shell::activate_tab(f.w.app, "main");
  f.hook(tab, "action=native&id=2&op=key&key=F5", token);
  auto replies = f.wait_callbacks(tab, kNativeDone, 2);
  EXPECT_EQ(replies.back(), kNativeDone + "2,false,\"tab-not-active\")");
  EXPECT_TRUE(f.w.log.contains("[native] id=2 op=key -> false tab-not-active"));
}

TEST_F(NativeRoad, RequestsWithoutTheTabsTokenAreIgnored) {
  const std::string other = f.open_tab("https://other.example.com/");
  const std::string other_token = f.inject(other);
  f.w.fake->clear_evaluations();
  // Besides made-up values, this holds a valid token of another tab, and the right token one
  // character too long and one too short: a match must be whole and for this tab.
  const std::vector<std::string> forged = {"", std::string(32, '0'), other_token, token + "0", token.substr(0, 31)};
  for (const auto& t : forged) {
    EXPECT_FALSE(f.hook(tab, "action=native&id=9&op=click&x=1&y=1", t)) << t;
  }
  // A token placed after the text, or in the query, is no token.
  f.hook(tab, "action=native&id=9&op=type&x=1&y=1", "", "t=x&zt=" + token);
  f.hook(tab, "action=native&id=9&op=click&x=1&y=1&zt=" + token, "");
  // Runs whatever is queued for the UI thread first; without it an answer still waiting would look
  // like silence.
  f.w.fake->run_pending();
  EXPECT_TRUE(f.world_scripts(tab).empty());
  for (const auto& line : f.w.log.lines()) EXPECT_EQ(line.rfind("[native]", 0), std::string::npos) << line;
}

TEST_F(NativeRoad, OlderTokensOfTheTabStillCountForAFewInjections) {
  std::vector<std::string> tokens{token};
  // Adds kLiveTokensPerTab tokens to the fixture's one, which pushes exactly the oldest out.
  for (size_t i = 1; i < shell::kLiveTokensPerTab + 1; ++i) tokens.push_back(f.inject(tab));
  f.w.fake->clear_evaluations();
  // The oldest of five is gone; the four latest count.
  f.hook(tab, "action=native&id=1&op=key&key=Tab", tokens[0]);
  // Live tokens send id 2 and the expired one id 1, so an answer to the expired token would show
  // up in the loop below.
  for (size_t i = 1; i < tokens.size(); ++i) f.hook(tab, "action=native&id=2&op=key&key=Tab", tokens[i]);
  EXPECT_EQ(f.wait_callbacks(tab, kNativeDone, shell::kLiveTokensPerTab).size(), shell::kLiveTokensPerTab);
  for (const auto& s : f.world_scripts(tab)) EXPECT_EQ(s, kNativeDone + "2,false,\"unsupported-platform\")");
}

TEST(NativeWorkers, AFullBoundAnswersBusyAndTheClientGoesOn) {
  FillWorld f;
  const std::string tab = f.open_tab("https://jobs.example.com/");
  const std::string token = f.inject(tab);
  std::mutex mu;
  std::condition_variable cv;
  bool release = false;
  size_t held = 0;
  for (size_t i = 0; i < kNativeWorkerLimit; ++i) {
    // The test does not wait for the bodies to start, so the bound must count a worker from the
    // moment it is spawned.
    ASSERT_TRUE(spawn_fill_worker(f.w.app, kNativeWorkers, "hold", [&] {
      std::unique_lock lock(mu);
      ++held;
      cv.notify_all();
      // Waiting gives up the mutex, which lets the other workers in and lets the test set the
      // flag. The predicate covers a release that comes before the wait.
      cv.wait(lock, [&] { return release; });
    }));
  }
  f.w.fake->clear_evaluations();
  f.hook(tab, "action=native&id=3&op=key&key=Tab", token);
  // "busy" needs no worker, so running the pending UI work is enough to deliver it.
  f.w.fake->run_pending();
  EXPECT_EQ(f.world_scripts(tab), std::vector<std::string>{kNativeDone + "3,false,\"busy\")"});
  {
    // Setting the flag under the mutex keeps a worker from missing the wake-up between testing it
    // and going to sleep.
    std::lock_guard lock(mu);
    release = true;
  }
  cv.notify_all();
  // Polls for about one second at most (500 times 2 ms) until the slots are free; otherwise the
  // next request could still be answered "busy".
  for (int i = 0; i < 500 && f.w.app->workers().running(kNativeWorkers) > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  f.hook(tab, "action=native&id=4&op=key&key=Tab", token);
  // Two answers are awaited because the "busy" one is still recorded; the last belongs to id 4.
  EXPECT_EQ(f.wait_callbacks(tab, kNativeDone, 2).back(), kNativeDone + "4,false,\"unsupported-platform\")");
}

}  // namespace
}  // namespace zorvel::fill
