// A file of bytes read and written at given offsets: the one place where the
// member library's two files meet the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace krv {

// Whether an open for update failed for lack of permission (a read-only
// file, directory or disk), so that an open for reading is worth trying.
bool writeRefused(int err);

class PosixFile {
 public:
  PosixFile() = default;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile() { close(); }

  // Each returns 0 or the operating system's error number.
  int openExisting(const std::string& path, bool writable);  // a regular file that exists
  int createEmpty(const std::string& path);                  // created, or emptied, for writing
  // Reads up to n bytes at offset; `got` is how many came (fewer at the end).
  int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t& got) const;
  // Writes all n bytes at offset; a short write (a full disk) is ENOSPC.
  int writeAt(std::uint64_t offset, const void* buf, std::size_t n);
  int size(std::uint64_t& bytes) const;
  int close();  // 0 also when nothing was open

  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;  // the descriptor, -1 when closed
};

}  // namespace krv
