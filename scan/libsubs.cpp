#include "scan/libsubs.h"

#include "recfile/columns.h"
#include "scan/scanstate.h"

namespace krv {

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
  s.library.builtinsDone = true;
  // Adding the members themselves (a made-up call line for each name marked
  // called and not defined, expanded like a macro call) comes with the
  // member expansion; until then the marks are kept and nothing is written.
}

}  // namespace krv
