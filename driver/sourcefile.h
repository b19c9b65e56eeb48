// A structured source named on krv's command line. Its lines may end with
// CR LF, as the passes read them, or with LF alone, as Linux editors write
// them: each LF ends a line and a CR just before it is dropped. A single
// Ctrl-Z after the last line end is the end of the file, as for the passes;
// a last line without any line end is still a line (a CR that ends the
// file is taken as the start of its lost line end).
//
// The file is read as it is translated, a block at a time, so memory does
// not grow with its length. A line that cannot be used (a NUL byte, longer
// than a record) ends the reading and is the file's problem; the caller
// then throws away what it made of the lines before it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "recfile/linefile.h"

namespace krv::driver {

struct SourceProblem {
  long line = 0;       // the line at fault; 0 for the file as a whole
  std::string reason;  // empty: none
};

class SourceFile {
 public:
  SourceFile() = default;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile();

  // Opens the file for reading line by line; "" or the reason it cannot be.
  std::string open(const std::string& path);
  // Opens the file and reads every line once, so that a bad one refuses the
  // file before any of it is used; then the lines are read again from the top.
  SourceProblem load(const std::string& path);
  // The next line as a record; false at the end, or at a line that cannot
  // be translated (then problem() says why).
  bool next(recfile::Record& record);
  // The same as the line's own text, without its line end; it stays as it
  // is until the next call.
  bool nextLine(std::string_view& line);
  // Reads on to the end, only looking for a bad line.
  void check();
  const SourceProblem& problem() const { return problem_; }

 private:
  bool fill();  // more bytes into buf_; false at the end of the file
  void rewind();

  int fd_ = -1;
  std::string buf_;
  std::size_t pos_ = 0;  // start of the next line in buf_
  bool atEnd_ = false;   // every byte of the file is in buf_
  long line_ = 0;        // lines handed out so far
  SourceProblem problem_;
};

// The bytes of a regular file, opened so that a FIFO or device never blocks;
// "" or the reason it cannot be read.
std::string readRegularFile(const std::string& path, std::string& bytes);

// "" when `path` opens for reading as a regular file, else the reason.
std::string checkReadable(const std::string& path);

}  // namespace krv::driver
