// A structured source named on krv's command line. Its lines may end with
// CR LF, as the passes read them, or with LF alone, as Linux editors write
// them: each LF ends a line and a CR just before it is dropped. A single
// Ctrl-Z after the last line end is the end of the file, as for the passes;
// a last line without any line end is still a line (a CR that ends the
// file is taken as the start of its lost line end).
//
// The file is read whole before the translation starts, so a source that
// cannot be used (not a regular file, a NUL byte, a line longer than a
// record) is refused before anything is written.
#pragma once

#include <cstddef>
#include <string>

#include "recfile/linefile.h"

namespace krv {

struct SourceProblem {
  long line = 0;       // the line at fault; 0 for the file as a whole
  std::string reason;  // empty: none
};

class SourceFile {
 public:
  // Reads the file; the problem, if any, that keeps it from translation.
  SourceProblem load(const std::string& path);
  // The next line as a record; false at the end.
  bool next(Record& record);

 private:
  std::string bytes_;
  std::size_t pos_ = 0;  // start of the next line
  std::size_t end_ = 0;  // where the lines end (before a closing Ctrl-Z)
};

// The bytes of a regular file, opened so that a FIFO or device never blocks;
// "" or the reason it cannot be read.
std::string readRegularFile(const std::string& path, std::string& bytes);

}  // namespace krv

namespace krv {

// "" when `path` opens for reading as a regular file, else the reason.
std::string checkReadable(const std::string& path);

}  // namespace krv
