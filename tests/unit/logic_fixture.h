// Shared set-up for the phase two tests: a pass fed with records in memory,
// its OUTPUT.DAT lines collected in a readable one-line form and its console
// bytes kept.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logic/logicpass.h"

namespace krv::testing {

// An RPGPGM.DAT line of an OUTPUT.DAT line, e.g.
// "0002 lvl[L1] f1[CODE] op[COMP] f2['A'] eq[L9]": the sequence area, then
// the non-blank fields, each keeping its leading blanks so that a misplaced
// column shows. The form type is named only when it is not C.
inline std::string dumpOutputLine(std::string_view text) {
  Columns<80> line(text);
  struct Field {
    const char* name;
    int from, to;
  };
  static const Field fields[] = {{"form", 6, 6},  {"lvl", 7, 8},  {"ind", 9, 17},  {"f1", 18, 27},
                                 {"op", 28, 32},  {"f2", 33, 42}, {"res", 43, 48}, {"len", 49, 51},
                                 {"dec", 52, 52}, {"ha", 53, 53}, {"hi", 54, 55},  {"lo", 56, 57},
                                 {"eq", 58, 59},  {"cm", 60, 74}, {"id", 75, 80}};
  std::string out(trimBlanks(line.get(1, 5)));
  for (const Field& f : fields) {
    if (line.isBlank(f.from, f.to)) continue;
    if (f.from == 6 && line.at(6) == 'C') continue;
    out += ' ';
    out += std::string(f.name) + "[" + std::string(trimBlanks(line.get(f.from, f.to))) + "]";
  }
  return out;
}

// A statement record: "+" in position 5, C in 6, the text from 8.
inline std::string stmt(std::string_view text) {
  Columns<80> r;
  r.put(5, '+');
  r.put(6, 'C');
  r.write(8, text);
  return std::string(r.trimmed());
}

// An ordinary calculation line.
inline std::string calc(std::string_view op, std::string_view f2 = {}, std::string_view res = {},
                        std::string_view f1 = {}, std::string_view lvl = {}) {
  Columns<80> r;
  r.put(6, 'C');
  r.set(7, 8, lvl);
  r.set(18, 27, f1);
  r.set(28, 32, op);
  r.set(33, 42, f2);
  r.set(43, 48, res);
  return std::string(r.trimmed());
}

// A record with text written at a column over another one.
inline std::string place(std::string_view base, int col, std::string_view text) {
  Columns<80> r(base);
  r.write(col, text);
  return std::string(r.trimmed());
}

// A comment line of the calculations.
inline std::string comment(std::string_view text) {
  Columns<80> r;
  r.put(6, 'C');
  r.put(7, '*');
  r.write(8, text);
  return std::string(r.trimmed());
}

struct LogicRun {
  std::vector<std::string> out;  // OUTPUT.DAT lines, dumped
  std::vector<std::string> raw;  // the same lines as written
  std::string screen;            // console bytes
};

// Runs the pass over the records; a record whose positions 1-4 are blank
// gets its own number there, as phase one gives it.
inline LogicRun translate(const std::vector<std::string>& records,
                          const std::function<void(const logic::LogicPass&, int)>& after = {}) {
  LogicRun run;
  std::FILE* console = std::tmpfile();
  {
    recfile::ScreenFile screen(fileno(console));
    logic::LogicPass pass(screen, [&run](std::string_view line) {
      run.raw.emplace_back(line);
      run.out.push_back(dumpOutputLine(line));
    });
    int n = 0;
    for (const std::string& text : records) {
      recfile::Record r(text);
      ++n;
      if (r.isBlank(1, 4) && text.size() > 4)
        r.set(1, 4, digitField(static_cast<unsigned long>(n), 4));
      pass.processRecord(r);
      if (after) after(pass, n);
    }
    pass.endOfInput();
    screen.flush();
  }
  std::rewind(console);
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, console)) > 0) run.screen.append(buf, got);
  std::fclose(console);
  return run;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace krv::testing
