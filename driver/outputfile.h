// Writing a translation: whole or not at all. The lines go into a new file
// beside the target, which is renamed over the target only when every byte
// has been written; a failure leaves an earlier file of that name as it was.
// A link to a file replaces the file it names; a device or pipe (/dev/null,
// /dev/stdout) is written through, as it cannot be replaced.
// Lines are written as the passes write a file: each ended by CR LF, one
// Ctrl-Z after the last.
#pragma once

#include <string>
#include <string_view>

namespace krv::driver {

class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile() { abandon(); }

  // Creates the new file beside `path`; "" or the reason it cannot be.
  std::string open(const std::string& path);
  // One line, its trailing blanks dropped.
  void line(std::string_view text);
  // Lines already ended by CR LF, as one block of bytes.
  void lines(std::string_view bytes);
  // The Ctrl-Z, then the rename over `path`; "" or the first failure, after
  // which the new file is gone and `path` is as it was.
  std::string commit();
  // Removes the new file; `path` is left as it was.
  void abandon();

 private:
  void flush();
  void writeOut(std::string_view bytes);

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::string buffer_;
  int error_ = 0;  // the first failing write
};

// Reads the process's file-creation mask once, before any thread starts, so
// that new files get the permissions an ordinary create would give them.
void rememberCreationMask();

}  // namespace krv::driver
