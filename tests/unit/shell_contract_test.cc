// The shell's contract (tests/contract/shell_contract.h) on the fake backend: the UI queue and the
// timers are run by hand on the test thread, which is the UI thread.
#include <gtest/gtest.h>

#include <charconv>

#include "../contract/shell_contract.h"
#include "platform/fake/fake_shell.h"

namespace zorvel::testing {
namespace {

class FakeHarness final : public contract::Harness {
 public:
  platform::Shell& shell() override { return fake; }
  // Queues the call and drains the queue at once, so fn has run by the time this returns.
  void on_ui(const std::function<void()>& fn) override {
    ASSERT_TRUE(fake.post(fn));
    fake.run_pending();
  }
  // Alternates queued work with 10 ms steps of fake time, at most 1000 rounds or 10 s. The last
  // drain runs what the final step may have queued, before the condition is asked once more.
  bool settle(const std::function<bool()>& done) override {
    for (int i = 0; i < 1000 && !done(); ++i) {
      fake.run_pending();
      fake.advance(std::chrono::milliseconds(10));
    }
    fake.run_pending();
    return done();
  }
  std::string blank_url() override { return "https://blank.test/"; }
  std::string mark_script(int n) override { return "mark " + std::to_string(n); }
  std::vector<int> marks(const std::string& label) override {
    std::vector<int> out;
    for (const auto& script : fake.scripts_for(label)) {
      int n = 0;
      // Digits start after the five characters of "mark ", so "mark 7" gives 7. Any other script
      // stays in the list as 0, keeping its place in the order.
      if (script.starts_with("mark ")) std::from_chars(script.data() + 5, script.data() + script.size(), n);
      out.push_back(n);
    }
    return out;
  }
  void page_navigates(const std::string& label, const std::string& url) override {
    // The flag is up just while navigate runs, so handlers called from within it see
    // inside_event() as true.
    inside_ = true;
    fake.navigate(label, url);
    inside_ = false;
  }
  bool inside_event() const override { return inside_; }
  platform::WebViewHandlers handlers(const std::string&, platform::WebViewHandlers base) override { return base; }

  platform::fake::FakeShell fake;

 private:
  bool inside_ = false;
};

TEST(ShellContractOnTheFake, EveryCheck) {
  for (const auto& check : contract::checks()) {
    SCOPED_TRACE(check.name);
    // A new harness for each check, so no window, queued call or fake time carries over.
    FakeHarness harness;
    check.run(harness);
  }
}

}  // namespace
}  // namespace zorvel::testing
