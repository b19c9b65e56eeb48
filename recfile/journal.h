// The rollback journal of a member library: what a run must undo when it
// does not finish, so that the next open finds the pair as it was before the
// run, never half-written.
//
// An update (copyex, krvscan storing a definition) writes NAME.JNL before it
// overwrites a byte of NAME.DBF or NAME.NDX that was there when the run
// began: first the files' lengths, then the original bytes of every region
// about to be overwritten, made durable before the overwrite. Appended
// records and new index pages need no copy: undoing them is cutting the
// files back to their old lengths. The journal goes when the run's changes
// are on the disk (the commit); one that is found at open is played back.
//
// A new library (copyexs) is written under NAME.DBT and NAME.NDT; the old
// pair keeps a second name (NAME.DBK, NAME.NDK) while the new one takes its
// place, and the journal says which of them existed. Undoing puts the old
// names back; committing removes them.
//
// NAME.JNL, all numbers low byte first:
//   off  size  meaning
//     0  8     "KRVJRNL1"
//     8  u32   kind: 1 an update in place, 2 a new pair replacing the old
//    12  u32   kind 2: bit 0 an old data file existed, bit 1 an old index
//    16  u64   length of the data file when the run began (kind 1)
//    24  u64   length of the index file when the run began (kind 1)
//    32  u32   checksum of bytes 0-31
//    36  28    zero
// Then (kind 1) saved regions, each:
//     0  u8    file: 0 data, 1 index
//     1  3     zero
//     4  u32   length n
//     8  u64   offset in the file
//    16  n     the bytes the file held there when the run began
//  16+n  u32   checksum of the 16 + n bytes before it
// Playing back stops at the first region that is cut short or fails its
// checksum: its overwrite never began, as every overwrite waits for its
// region to be on the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recfile/posixfile.h"

namespace krv::recfile {

class Journal : public WriteGuard {
 public:
  enum FileId { kData = 0, kIndex = 1 };
  static constexpr std::size_t kDataWindow = 4 << 20;  // data bytes saved ahead of a rewrite

  // Settles a journal that a run left behind: plays an update back, or puts
  // the old pair of a replaced library back. 0 when there was none or it is
  // settled; else a failure number (0218 when the files cannot be written).
  static int recover(const std::string& logicalName);
  static bool present(const std::string& logicalName);

  // An update of the open pair, whose files are `data` and `index` with
  // these lengths. The journal file is written at the first write. `gather`
  // is asked to save every region it holds changed, so that one wait for
  // the disk covers as many later overwrites as possible.
  void beginUpdate(const std::string& logicalName, PosixFile* data, PosixFile* index,
                   std::uint64_t dataLength, std::uint64_t indexLength,
                   std::function<void()> gather);
  // A new pair: the journal of kind 2, on the disk before anything is renamed.
  int beginCreate(const std::string& logicalName, bool oldData, bool oldIndex);
  // The new pair's files, made durable at the commit.
  void attach(PosixFile* data, PosixFile* index) {
    files_[kData] = data;
    files_[kIndex] = index;
  }

  // Saves the original bytes of [offset, offset + n) that were in the file at
  // the start, once each; held until sync.
  int protect(int fileId, std::uint64_t offset, std::size_t n);
  int beforeWrite(int fileId, std::uint64_t offset, std::size_t n) override;

  // The changes are kept: both files on the disk, then the journal removed
  // (and the old pair of a new library).
  int commit();
  // The changes are undone from the journal on the disk.
  int rollback();
  // Forgets everything without touching the disk (after commit or rollback).
  void reset();

  bool active() const { return kind_ != 0; }

 private:
  int writeHeader(int kind, std::uint32_t flags);
  bool allSaved(int fileId, std::uint64_t offset, std::size_t n) const;
  int sync();  // writes what is held, then waits for the disk

  std::string name_;                          // the logical name
  int kind_ = 0;                              // 0 none, 1 update, 2 new pair
  bool written_ = false;                      // the journal file exists
  PosixFile file_;                            // NAME.JNL
  std::uint64_t end_ = 0;                     // bytes of the journal file written
  std::string held_;                          // regions not yet written to it
  bool unsynced_ = false;                     // regions written or held but not yet on the disk
  PosixFile* files_[2] = {nullptr, nullptr};  // the data and index files
  std::uint64_t lengths_[2] = {0, 0};         // their lengths at the start
  std::vector<bool> saved_[2];                // per 512 bytes of the start: saved
  std::function<void()> gather_;
  bool gathering_ = false;  // inside gather_: protect only
};

}  // namespace krv::recfile
