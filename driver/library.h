// The member library of a file-mode translation. It is only ever read: a
// program's own MACRO definitions go into memory over it and serve that
// program alone, so translations can run side by side on one library.
//
// Chosen by -L PATH: a pair named by its base name or either of its files
// (LIB, LIB.DBF, LIB.NDX), or a member text file in COPYIN.DAT form, which
// is loaded into a temporary pair as copyexs loads COPYIN.DAT. Without -L:
// MACROS in the current directory when MACROS.DBF is there, else a library
// without members.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "recfile/keyedfile.h"

namespace krv::driver {

class LibrarySetup {
 public:
  LibrarySetup() = default;
  LibrarySetup(const LibrarySetup&) = delete;
  LibrarySetup& operator=(const LibrarySetup&) = delete;
  ~LibrarySetup();  // a temporary pair goes with it

  // Finds and checks the library; "" or the failure, with the file named.
  std::string prepare(const std::string* path);

  const std::string& base() const { return base_; }  // the pair to open; empty: no members
  const std::string& name() const { return name_; }  // as messages name it

 private:
  std::string loadText(const std::string& path);

  std::string base_;
  std::string name_;
  std::string tempDir_;  // holds the pair loaded from a text file
};

// One translation's view of the library.
class MemberView {
 public:
  // Opens the pair for reading (nothing for an empty base); 0 or a failure.
  int open(const std::string& base);
  // KeyedFile::kFound, kNotFound or a failure number.
  int read(std::string_view key, std::string& record);
  // A record of the program's own definitions, added or rewritten in memory.
  void write(std::string_view record);
  void close();

 private:
  std::unique_ptr<recfile::KeyedFile> file_;          // made only when there is a pair to read
  std::unordered_map<std::string, std::string> own_;  // by the 12-character key
};

}  // namespace krv::driver
