// Writing a translation: whole or not at all. The lines go into a new file
// beside the target, which is renamed over the target only when every byte
// has been written; a failure leaves an earlier file of that name as it was.
// A link to a file replaces the file it names; a device or pipe (/dev/null,
// /dev/stdout) is written through, as it cannot be replaced.
// Lines are written as the passes write a file: each ended by CR LF, one
// Ctrl-Z after the last.
//
// The writes themselves are made on a thread of their own, a block at a
// time, so that the thread handing the lines over only copies them; that
// thread also starts the new file's writeback as it grows, which is what
// the system would otherwise do all at once in the rename (replacing a
// file makes it write the new one out first).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace krv::driver {

class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile();

  // Creates the new file beside `path`; "" or the reason it cannot be.
  std::string open(const std::string& path);
  // One line, its trailing blanks dropped.
  void line(std::string_view text);
  // Lines already ended by CR LF, as one block of bytes.
  void lines(std::string_view bytes);
  // The size of the blocks handed to the writing thread.
  static constexpr std::size_t kBlockBytes = 1 << 18;
  // The Ctrl-Z, then the rename over `path`; "" or the first failure, after
  // which the new file is gone and `path` is as it was.
  std::string commit();
  // The file that commit replaced, still open: the kernel frees its pages
  // when this last descriptor is closed, which the caller may do on a
  // thread of its own instead of waiting for it in the rename. -1 when
  // there was none; closed by the destructor unless taken.
  int takeReplaced() { return std::exchange(replaced_, -1); }
  // Removes the new file; `path` is left as it was.
  void abandon();

 private:
  void handOver();
  void drain();
  void run();
  void writeOut(std::string_view bytes);

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::string buffer_;  // the block being filled
  int error_ = 0;       // the first failing write; the writing thread's until drained
  int replaced_ = -1;

  // The blocks between this side and the writing thread: `full` in order,
  // `spare` back for reuse, at most kBlocks in all.
  static constexpr std::size_t kBlocks = 4;
  std::mutex m_;
  std::condition_variable changed_;
  std::vector<std::string> full_, spare_;
  std::size_t made_ = 0;  // blocks made: filling, full, being written or spare
  bool ending_ = false;
  std::thread thread_;        // not started: the writes are made here
  std::size_t written_ = 0;   // bytes written so far (the writing thread's)
  std::size_t flushing_ = 0;  // where the writeback started last ends
};

// Files that commits replaced, closed on a thread of their own: freeing
// the pages of a large file takes a while, and nothing needs to wait for it
// but the end of the program, when this is destroyed.
class ReleasedFiles {
 public:
  ReleasedFiles() = default;
  explicit ReleasedFiles(std::vector<int> descriptors);  // -1s are left out
  ReleasedFiles(ReleasedFiles&& other) noexcept = default;
  ReleasedFiles& operator=(ReleasedFiles&& other) noexcept;
  ~ReleasedFiles() { wait(); }

 private:
  void wait();
  std::thread closing_;
};

// Reads the process's file-creation mask once, before any thread starts, so
// that new files get the permissions an ordinary create would give them.
void rememberCreationMask();

}  // namespace krv::driver
