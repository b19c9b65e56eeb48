// What krv tells about one program: its errors, each with the notes that
// belong to it, and its file failures. Errors are said the way editors and
// CI parsers read them:
//
//   PAY.krv:12: error 215: ELSEIF, ELSE or ENDIF without an open IF
//   PAY.krv:12: error 107: ... (in member PAYCALC, line 3, called from PAY.krv:12)
//   PAY.krv:4: note: the IF block opened here is not closed
//   krv: PAY.krv: No such file or directory
#pragma once

#include <string>
#include <vector>

#include "driver/origin.h"

namespace krv {

struct Diagnostic {
  Origin at;
  int number = 0;    // three digits; 0 for a note
  std::string text;  // the error's text (with its detail), or the note
};

struct Diagnostics {
  std::vector<Diagnostic> items;   // errors, each followed by its notes
  std::vector<std::string> fails;  // file failures, already said in full
  int errors = 0;

  void error(const Origin& at, int number, const std::string& detail = {});
  void note(const Origin& at, const std::string& text);
  void failure(const std::string& name, const std::string& reason);

  // Errors with their notes, ordered by the line they are reported at; the
  // order among one line's errors is the order they were found in.
  void sortByLine();
};

// ":LINE" after a file's name, or nothing for line 0 (the file as a whole).
std::string lineSuffix(long line);

// One line of the report, without its line end.
std::string formatDiagnostic(const std::string& file, const Diagnostic& d);

// Every line of the report, each ended by a line feed.
std::string formatAll(const std::string& file, const Diagnostics& diags);

}  // namespace krv
