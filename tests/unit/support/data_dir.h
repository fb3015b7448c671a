#pragma once
// A private data directory for store tests: a fresh folder under the system temp folder that stands
// in for $XDG_DATA_HOME, removed (with its permissions restored) afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/fs.h"

namespace zorvel::testing {

class TempDataDir {
 public:
  TempDataDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zorvel-data-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    root_ = tmpl;
  }
  ~TempDataDir() {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    }
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  // The environment that makes the client use this folder.
  std::map<std::string, std::string> env() const { return {{"XDG_DATA_HOME", root_.string()}}; }
  // The client's data directory inside it (not created until something is saved).
  std::filesystem::path data() const { return root_ / std::string(base::kAppIdentifier); }
  std::filesystem::path root() const { return root_; }

  // Writes `bytes` as data()/name, creating the folders.
  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((data() / name).parent_path());
    std::ofstream(data() / name, std::ios::binary) << bytes;
  }
  // The bytes of data()/name, or "<missing>".
  std::string read(const std::string& name) const {
    std::ifstream in(data() / name, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(data() / name); }

 private:
  std::filesystem::path root_;
};

}  // namespace zorvel::testing
