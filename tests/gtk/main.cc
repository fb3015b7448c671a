// The GUI tests of the WebKitGTK shell. They need a display (ctest runs them under xvfb-run) and
// keep WebKit's browser data in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/zorvel-gtk-tests-XXXXXX";
  const char* dir = ::mkdtemp(tmpl);
  if (dir != nullptr) {
    ::setenv("XDG_DATA_HOME", (std::string(dir) + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (std::string(dir) + "/cache").c_str(), 1);
  }
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  if (dir != nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return status;
}
