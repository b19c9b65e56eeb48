// Shared set-up for the analyser tests: one analyser with its error slot and
// line queue, the queue's lines collected as the pass's line writer would
// receive them, and readable one-line forms of statements and lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analyser/analyser.h"

namespace krv::testing {

// A statement record: "+" in column 5, the form type in column 6 and the
// text from column 8 (from column 3 with shortStart).
inline analyser::StmtLine statementRecord(std::string_view text, char form = 'C',
                                          bool shortStart = false) {
  analyser::StmtLine line;
  if (shortStart) {
    line.set(1, 2, "**");
    line.write(3, text);
  } else {
    line.put(5, '+');
    line.put(6, form);
    line.write(8, text);
  }
  return line;
}

inline std::string trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The non-blank fields of a calculation line, e.g. "f1[B] op[ADD] f2[A] res[B]";
// each field keeps its leading blanks, so a misplaced column shows.
inline std::string describe(const analyser::CalcLine& line) {
  struct Field {
    const char* name;
    int from, to;
  };
  static const Field fields[] = {{"seq", 1, 5},   {"form", 6, 6},  {"lvl", 7, 8},  {"ind", 9, 17},
                                 {"f1", 18, 27},  {"op", 28, 32},  {"f2", 33, 42}, {"res", 43, 48},
                                 {"len", 49, 51}, {"dec", 52, 52}, {"ha", 53, 53}, {"hi", 54, 55},
                                 {"lo", 56, 57},  {"eq", 58, 59},  {"cm", 60, 74}};
  std::string out;
  for (const Field& f : fields) {
    if (line.isBlank(f.from, f.to)) continue;
    if (!out.empty()) out += ' ';
    out += std::string(f.name) + "[" + trimRight(line.get(f.from, f.to)) + "]";
  }
  return out;
}

struct AnalyserFixture {
  analyser::ErrorSlot errors;
  std::vector<std::string> written;  // lines handed to the line writer, described
  analyser::LineQueue queue{
      errors, [this](analyser::CalcLine& line) { written.push_back(describe(line)); }};
  analyser::Analysis stmt;
  analyser::BuildResult built;
  analyser::Analyser a{errors, queue, stmt, built};
  bool continuation = false;    // the last line analysed continued a condition
  analyser::OperationInput op;  // the verb code and work indicator a build is handed

  // Analyses one statement as a pass would: inputs set, error cleared.
  void analyse(const analyser::StmtLine& line, bool continues = false, bool firstOnly = false,
               bool shortStart = false, bool marked = true) {
    errors.clear();
    stmt.continuesNext = false;
    continuation = continues;
    analyser::analyseStatement(a, {.line = line,
                                   .analyseMark = marked,
                                   .shortStart = shortStart,
                                   .isContinuation = continues,
                                   .firstTokenOnly = firstOnly});
  }

  // Builds from the condition start the analysis found (slot 1 for a
  // statement of its own) and flushes, returning every line written.
  std::vector<std::string> build() {
    written.clear();
    // The pass's statement step: the verb code of a block statement.
    if (!stmt.blockVerb)
      op.verbCode.clear();
    else if (!continuation)
      op.verbCode.set(1, 2, stmt.verbInfo.get(2, 3));
    op.opStart = stmt.blockVerb ? stmt.opStart : 1;
    analyser::buildOperationLine(a, op);
    analyser::flushQueue(queue, built.calcLine);
    return written;
  }
};

}  // namespace krv::testing
