// Benchmark (not a test): the read-out of a 20 MiB résumé to a tab on the fake backend, beside the
// floor of handing the same bytes to the shell as callback scripts with no store behind it.
//
//   cmake --build build --target zorvel_store_bench && build/zorvel_store_bench [ROUNDS]
//
// Read-out: "attach-get" through the tab dispatcher: the index read, the file read in 256 KiB blocks,
// base64, 80 chunk messages as JSON, U+2028 escaping, 80 evaluate_script calls. Floor: the same 80
// base64 texts, already made, wrapped in the same callback text and handed to evaluate_script. The
// fake shell keeps every script it is given, as a web view's queue would until it runs them, so the
// process's peak memory holds all 80 messages at once, as in the client. Figures: median wall time of
// ROUNDS (default 10) and the process's peak resident memory after each phase.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/base64.h"
#include "shell/dispatch.h"
#include "shell/tabs.h"
#include "support/attach_client.h"
#include "support/data_dir.h"

using namespace zorvel;

namespace {

long peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  testing::TempDataDir dir;
  testing::TabsWorld w(dir.env());
  testing::AttachClient c(w);
  (void)w.fake->add_child_webview("main", {.label = "web-1", .url = "https://jobs.test/"}, {0, 42}, {1, 1});
  shell::register_tab(w.app, "web-1", "https://jobs.test/", "");
  std::string bytes = "%PDF";
  bytes.resize(20 * 1024 * 1024);
  for (size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + (i >> 9)) & 255);
  auto t0 = std::chrono::steady_clock::now();
  auto r = c.upload("resume", "big.pdf", bytes, 192 * 1024);
  const double upload_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!r.value("ok", false)) {
    std::fprintf(stderr, "upload failed: %s\n", r.dump().c_str());
    return 1;
  }
  const std::string id = r["up"];
  w.fake->clear_evaluations();
  std::printf("native upload of 20 MiB in 192 KiB chunks (fake backend, store only): %.0f ms, peak RSS %ld MiB\n",
              upload_ms, peak_rss_mib());

  const auto hook = *base::parse_url("https://jobs.test/__desktop_hook__?action=attach-get&req=b&id=" + id);
  std::vector<double> readout, floor;
  size_t messages = 0;
  for (int i = 0; i < rounds; ++i) {
    auto s = std::chrono::steady_clock::now();
    shell::dispatch_tab_hook(w.app, "web-1", hook);
    readout.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count());
    messages = w.fake->evaluations().size();
    w.fake->clear_evaluations();
  }
  const long readout_rss = peak_rss_mib();
  std::vector<std::string> texts;
  for (size_t at = 0; at < bytes.size(); at += 262'144)
    texts.push_back(base::base64_encode(std::string_view(bytes).substr(at, 262'144)));
  for (int i = 0; i < rounds; ++i) {
    auto s = std::chrono::steady_clock::now();
    for (const auto& t : texts) {
      (void)w.fake->evaluate_script("web-1",
                                    "window.__zorvelAttachData&&window.__zorvelAttachData({\"b64\":\"" + t + "\"});",
                                    std::string(shell::kFillScriptWorld));
    }
    floor.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count());
    w.fake->clear_evaluations();
  }
  std::printf("read-out of 20 MiB to a tab (%zu messages): median %.1f ms over %d rounds; peak RSS %ld MiB\n", messages,
              median(readout), rounds, readout_rss);
  std::printf("floor, the same base64 texts handed over as callbacks: median %.1f ms\n", median(floor));
  return 0;
}
