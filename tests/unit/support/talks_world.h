#pragma once
// A client on the fake backend for the talks tests: the tab world ("main" on the service origin, the
// career origin "https://career.example.test"), `TalksFetch` registered, a private data folder, and
// a scripted career site behind the talks HTTP seam that records every request it is sent.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/http.h"
#include "base/json.h"
#include "support/standin.h"
#include "support/tabs_world.h"
#include "talks/talks_pull.h"
#include "talks/talks_state.h"

namespace zorvel::testing {

inline constexpr const char* kCareer = "https://career.example.test";

// A talk record with the six members the pull reads.
inline base::Json talk(const std::string& id, const std::string& date, const std::string& company = "星河科技") {
  return base::Json{{"xjhbh", id},         {"dwmc", company}, {"xjhrq", date},
                    {"xjhcdmc", "紫金港"}, {"zbdz", ""},      {"xjhmc", company + "宣讲会"}};
}

// `n` records dated `date`, numbered from `first`.
inline base::Json talks(int n, const std::string& date = "2026-01-10 14:00", int first = 0) {
  base::Json out = base::Json::array();
  for (int i = 0; i < n; ++i) out.push_back(talk("t" + std::to_string(first + i), date));
  return out;
}

// A successful reply of the career site with these records and "total".
inline base::HttpOutcome page_reply(base::Json records, std::optional<base::Json> total = std::nullopt) {
  base::Json result{{"records", std::move(records)}};
  if (total) result["total"] = *total;
  base::HttpResponse response;
  response.status = 200;
  response.body = base::to_compact(base::Json{{"code", 200}, {"success", true}, {"message", "ok"}, {"result", result}});
  return response;
}

inline base::HttpOutcome body_reply(std::string body, long status = 200) {
  base::HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  if (status >= 400) return base::StatusFailure{std::move(response)};
  return response;
}

class TalksWorld : public TabsWorld {
 public:
  TalksWorld() {
    env.set("XDG_DATA_HOME", data.path().string());
    app->register_state(std::make_shared<talks::TalksFetch>());
    auto seams = std::make_shared<talks::TalksSeams>();
    seams->send = [this](const base::HttpRequest& request) {
      int page = 0;
      {
        std::lock_guard lock(mu_);
        sent_.push_back(request);
        page = static_cast<int>(sent_.size());
      }
      return site(page, request);
    };
    seams->cookie_wait = std::chrono::milliseconds(3000);
    app->register_state(seams);
  }

  // The career site: the reply to the n-th request (counting from 1) of the test.
  std::function<base::HttpOutcome(int n, const base::HttpRequest&)> site = [](int, const base::HttpRequest&) {
    return page_reply(base::Json::array(), 0);
  };

  std::vector<base::HttpRequest> sent() const {
    std::lock_guard lock(mu_);
    return sent_;
  }
  void clear_sent() {
    std::lock_guard lock(mu_);
    sent_.clear();
  }

  std::filesystem::path fetch_file() const { return data.path() / "com.zorveljobs.desktop" / "talks-fetch.json"; }

  ScopedTempDir data;

 private:
  mutable std::mutex mu_;
  std::vector<base::HttpRequest> sent_;
};

}  // namespace zorvel::testing
