// A file of bytes read and written at given offsets: the one place where the
// member library's files meet the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace krv::recfile {

// Whether an open for update failed for lack of permission (a read-only
// file, directory or disk), so that an open for reading is worth trying.
bool writeRefused(int err);

class PosixFile;

// Called before every write of a file that has one: the member library's
// journal saves the bytes about to be overwritten. A non-zero return is the
// failure of the write, which then does not happen.
class WriteGuard {
 public:
  virtual int beforeWrite(int fileId, std::uint64_t offset, std::size_t n) = 0;

 protected:
  ~WriteGuard() = default;
};

class PosixFile {
 public:
  PosixFile() = default;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile() { close(); }

  // Each returns 0 or the operating system's error number.
  int openExisting(const std::string& path, bool writable);  // a regular file that exists
  int createEmpty(const std::string& path);                  // created, or emptied, for writing
  int openOrCreate(const std::string& path);                 // read and write, not emptied
  // Takes the advisory lock on the whole file without waiting: shared for a
  // reader, exclusive for a writer. EWOULDBLOCK when another run holds it;
  // ESTALE when the name no longer leads to this file (it was replaced
  // while the lock was taken), so the caller opens it again.
  int lock(const std::string& path, bool exclusive);
  // Reads up to n bytes at offset; `got` is how many came (fewer at the end).
  int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t& got) const;
  // Writes all n bytes at offset; a short write (a full disk) is ENOSPC.
  int writeAt(std::uint64_t offset, const void* buf, std::size_t n);
  int size(std::uint64_t& bytes) const;
  int truncate(std::uint64_t bytes);
  int sync();  // the file's bytes on the disk
  // Starts writing [offset, offset + n) to the disk without waiting, so that
  // a later sync has less to wait for.
  void startWriteback(std::uint64_t offset, std::size_t n);
  int close();  // 0 also when nothing was open

  bool isOpen() const { return fd_ >= 0; }
  // Every later write first asks `guard`, telling it `id`.
  void guard(WriteGuard* g, int id) {
    guard_ = g;
    guardId_ = id;
  }

 private:
  int fd_ = -1;                  // the descriptor, -1 when closed
  WriteGuard* guard_ = nullptr;  // asked before each write, none when null
  int guardId_ = 0;              // which file this is to the guard
};

// Whether the path names an existing file that is not a regular file (a
// directory, a device), which no library file may be.
bool existsButNotRegular(const std::string& path);
// Makes the directory entries of the directory holding `path` durable.
int syncDirectoryOf(const std::string& path);

}  // namespace krv::recfile
