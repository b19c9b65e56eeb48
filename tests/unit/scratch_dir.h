// A scratch directory for one test, removed when the test ends. It is named
// after the process, and numbered within it, so tests run side by side never
// share one; its permissions are put back before it is removed, for a test
// that takes them away. The library tests commit thousands of times and so
// ask for it in memory (/dev/shm, where there is one to write to).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace krv::testkit {

class ScratchDir {
 public:
  enum class Where { kDisk, kMemory };

  explicit ScratchDir(Where where = Where::kDisk) {
    namespace fs = std::filesystem;
    // Short, as some tests type the names into a prompt of limited width.
    static int made = 0;
    std::string name = "krv-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    std::error_code ec;
    bool memory = where == Where::kMemory && fs::is_directory("/dev/shm", ec) &&
                  ::access("/dev/shm", W_OK) == 0;
    path_ = (memory ? fs::path("/dev/shm") : fs::temp_directory_path()) / name;
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  // Writes a file of the directory, whole; gives its path.
  std::string put(const std::string& name, const std::string& bytes) const {
    std::string p = *this / name;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    return p;
  }
  // A file of the directory, whole; empty when there is none.
  std::string get(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path path_;
};

// The working directory is `dir` while this lives, and as it was afterwards:
// for tests of programs that work on fixed names in the current directory.
class InsideDir {
 public:
  explicit InsideDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InsideDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  InsideDir(const InsideDir&) = delete;
  InsideDir& operator=(const InsideDir&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace krv::testkit
