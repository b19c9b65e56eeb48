// Library subroutines: ready-made subroutines in the member library that a
// program uses by calling them with EXSR. emitLine marks each name that an
// EXSR calls and each that a BEGSR defines; the members of the names that
// are called but not defined are added once, before the first output line,
// before the compile-time data, or at the end of the source.
#pragma once

#include <array>
#include <string_view>

namespace krv::scan {

struct ScanState;

constexpr int kLibrarySubroutines = 8;
// The names, in the order their members are added.
constexpr std::array<std::string_view, kLibrarySubroutines> kLibrarySubroutineNames = {
    "SREDIT", "SRSCAN", "SRWDAY", "SRDAYS", "SRDATE", "SRGETN", "SRGETL", "SRPLCE"};

struct LibraryMarks {
  std::array<bool, kLibrarySubroutines> called{};   // an EXSR names it
  std::array<bool, kLibrarySubroutines> defined{};  // a BEGSR names it
  bool builtinsDone = false;                        // the members have been added; never cleared
};

// The table position (0-7) of the library subroutine whose name, blank-padded
// to 10 characters, is `factor` exactly; -1 for any other name.
int librarySubroutineIndex(std::string_view factor);

// The EXSR and BEGSR rules of emitLine.
void markCalled(LibraryMarks& marks, std::string_view factor2);
void markDefined(LibraryMarks& marks, std::string_view factor1);

// Adds the members of the subroutines called and not defined, once. The
// made-up calls go through the statement line: a caller loads its own
// record into it afterwards.
void addLibrarySubroutines(ScanState& s);

}  // namespace krv::scan
