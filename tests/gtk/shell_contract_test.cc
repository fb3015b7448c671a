// The shell's contract (tests/contract/shell_contract.h) on the WebKitGTK backend: the loop runs on
// the test's main thread, the checks on a driver thread; marks are document titles.
#include <map>
#include <sstream>

#include "../contract/shell_contract.h"
#include "support/gui_harness.h"

namespace zorvel::testing {
namespace {

class ShellContractOnGtk : public GuiTest, public contract::Harness {
 protected:
  // This method hides the fixture's `shell` pointer, which is why the class has to name that
  // pointer as GuiTest::shell.
  platform::Shell& shell() override { return *GuiTest::shell; }
  void on_ui(const std::function<void()>& fn) override {
    ui([&] { fn(); });
  }
  bool settle(const std::function<bool()>& done) override { return eventually(done); }
  std::string blank_url() override { return "about:blank"; }
  // Appends to the title instead of replacing it, so the title keeps the marks in the order the
  // scripts ran: mark 1 gives "1", mark 2 then gives "1,2".
  std::string mark_script(int n) override {
    return "document.title = (document.title ? document.title + ',' : '') + '" + std::to_string(n) + "';";
  }
  // Splits the last reported title at its commas. A view that has reported no title yields an
  // empty list; a part that does not start with a number makes std::stoi throw, so pages used with
  // marks must not set titles of their own.
  std::vector<int> marks(const std::string& label) override {
    std::vector<int> out;
    std::lock_guard lock(mu_);
    std::stringstream title(titles_[label]);
    for (std::string part; std::getline(title, part, ',');) out.push_back(std::stoi(part));
    return out;
  }
  void page_navigates(const std::string& label, const std::string& url) override {
    ASSERT_TRUE(GuiTest::shell->evaluate_script(label, "location.href = '" + url + "';", ""));
  }
  bool inside_event() const override { return false; }  // WebKit's signal cannot be watched from here
  platform::WebViewHandlers handlers(const std::string& label, platform::WebViewHandlers base) override {
    base.on_title_changed = [this, label](const std::string& title) {
      std::lock_guard lock(mu_);
      titles_[label] = title;
    };
    // Copied before the field is overwritten, so the handler passed in still runs. What is
    // recorded is the label, not the URL, because views_ready() looks for labels.
    auto loaded = base.on_load_started;
    base.on_load_started = [this, label, loaded](const std::string& url) {
      rec.add("load", label);
      if (loaded) loaded(url);
    };
    return base;
  }
  // Any load recorded so far satisfies this, including one from before the call.
  void views_ready(const std::vector<std::string>& labels) override {
    for (const auto& label : labels) EXPECT_TRUE(eventually([&] { return rec.has("load", label); })) << label;
  }

  // Runs the check as the body of drive() with no setup step; a name that is not in the list fails
  // the test.
  void check(const char* name) {
    for (const auto& c : contract::checks()) {
      if (std::string(c.name) != name) continue;
      auto result = drive({}, [&] { c.run(*this); });
      ASSERT_TRUE(result.has_value()) << result.error();
      return;
    }
    FAIL() << "no check " << name;
  }

 private:
  std::mutex mu_;
  std::map<std::string, std::string> titles_;
};

TEST_F(ShellContractOnGtk, PostsRunInOrderAndNeverInline) { check("PostsRunInOrderAndNeverInline"); }
TEST_F(ShellContractOnGtk, ScriptsFromAnyThreadArriveInRequestOrder) {
  check("ScriptsFromAnyThreadArriveInRequestOrder");
}
TEST_F(ShellContractOnGtk, ClosedViewsDropScripts) { check("ClosedViewsDropScripts"); }
TEST_F(ShellContractOnGtk, HookNavigationsAreAnsweredAfterTheEvent) {
  check("HookNavigationsAreAnsweredAfterTheEvent");
}
TEST_F(ShellContractOnGtk, CookiesArriveOnTheUiThread) { check("CookiesArriveOnTheUiThread"); }

// Compares the number only; a renamed check is caught by the FAIL in check().
TEST(ShellContractOnGtkCoverage, EveryCheckHasItsTest) {
  EXPECT_EQ(contract::checks().size(), 5u) << "a new check needs its TEST_F above";
}

}  // namespace
}  // namespace zorvel::testing
