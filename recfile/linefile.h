// LineFile: a text file as a sequence of fixed-length records, one line
// each. Lines end with carriage return and line feed; a lone carriage return
// or line feed is an ordinary character of its line, and no byte is
// translated either way. A file written by the system ends with one Ctrl-Z.
//
// Reading and writing are buffered, so a pass streams its input in bounded
// memory. File failures are reported through the halt prompt:
//   31/41 open for input refused     32/42 create refused
//   33/43 read refused               34/44 write refused or short
//   81 last line without line end    82 line longer than the record
// (the 4x numbers when the system reports a sharing, lock or network error).
#pragma once

#include <string>
#include <string_view>

#include "recfile/columns.h"
#include "recfile/haltprompt.h"

namespace krv::recfile {

constexpr int kRecordLength = 256;
using Record = Columns<kRecordLength>;

class LineFile {
 public:
  LineFile(std::string name, HaltPrompt& halt) : name_(std::move(name)), halt_(halt) {}
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Opens an existing regular file read-only under a shared lock (halt 31,
  // or 41 when another run holds the file for writing; a directory or
  // device is 31).
  void openInput();
  // Creates the file, or empties it once an exclusive lock is held (halt 32,
  // or 42 when another run holds the file).
  void openOutput();

  // The next record, blank-padded; false at the end of the file.
  bool read(Record& record);
  // Writes one record as one line: trailing blanks dropped, then CR LF.
  void write(std::string_view record);
  // An output file gets its Ctrl-Z; every file is closed once.
  void close();

  const std::string& name() const { return name_; }
  bool isOpen() const { return fd_ >= 0; }
  // Records handed to the program and lines written, for the run's summary.
  long recordsRead() const { return recordsRead_; }
  long linesWritten() const { return linesWritten_; }

 private:
  int openLocked(bool output);
  bool fill(std::size_t want);
  void flushOutput();
  void failRead(int err);
  void showHalt(int haltNumber, int err);
  void skipLongLine();

  std::string name_;  // the logical name shown by the halt prompt
  HaltPrompt& halt_;
  int fd_ = -1;
  bool output_ = false;     // opened for output
  bool atEnd_ = false;      // the reader has found the end
  bool fileEnded_ = false;  // the system has no more bytes
  std::string buf_;         // input: bytes read ahead from pos_; output: lines not yet written
  std::size_t pos_ = 0;     // input: where the current line starts in buf_; output: bytes used
  std::size_t end_ = 0;     // input: the end of the bytes read ahead in buf_
  long recordsRead_ = 0;    // records read returned to the program
  long linesWritten_ = 0;   // records written
};

// The halt number for a system error, choosing between the plain number and
// its sharing/lock/network twin (31 -> 41 and so on).
int haltForError(int plainHalt, int err);

}  // namespace krv::recfile
