#include "scan/libsubs.h"

#include "recfile/columns.h"
#include "scan/members.h"
#include "scan/processline.h"
#include "scan/scanstate.h"

namespace krv::scan {

int librarySubroutineIndex(std::string_view factor) {
  for (int i = 0; i < kLibrarySubroutines; ++i)
    if (sameLeading(factor, kLibrarySubroutineNames[static_cast<std::size_t>(i)], 10)) return i;
  return -1;
}

void markCalled(LibraryMarks& marks, std::string_view factor2) {
  int i = librarySubroutineIndex(factor2);
  if (i >= 0) marks.called[static_cast<std::size_t>(i)] = true;
}

void markDefined(LibraryMarks& marks, std::string_view factor1) {
  int i = librarySubroutineIndex(factor1);
  if (i >= 0) marks.defined[static_cast<std::size_t>(i)] = true;
}

void addLibrarySubroutines(ScanState& s) {
  PassState& p = s.pass;
  analyser::StmtLine& line = s.stmtLine;
  s.library.builtinsDone = true;
  for (int i = 0; i < kLibrarySubroutines; ++i) {
    auto at = static_cast<std::size_t>(i);
    if (!s.library.called[at] || s.library.defined[at]) continue;
    // A made-up call of the member named like the subroutine: it is written
    // as a comment and takes the member's calculation lines.
    line.clear();
    line.set(5, 7, "+C*");
    line.set(9, 16, kLibrarySubroutineNames[at]);
    p.nestedPending = false;
    s.errors.clear();
    // The made-up call and its member's lines are no part of a condition
    // the source left open: they start with no continuation of their own,
    // and the pass's expectation is still there for the record that follows.
    bool continuation = false;
    processLine(s, continuation);
    // A member that gives no line is no error here; a name without a member
    // has had its error 16.
    if (p.expanding) runExpansionLoop(s, continuation);
    s.members.prefixChar = ' ';
    p.expanding = false;
  }
}

}  // namespace krv::scan
