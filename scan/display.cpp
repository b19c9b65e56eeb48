/*
 * Writes phase one's console output to the screen it is given. Only reportError also writes to the
 * intermediate program: it takes the error number and text from the scan state and sends both to
 * the console before the two records.
 */
#include "scan/display.h"

#include <cstring>

#include "recfile/columns.h"
#include "scan/scanstate.h"

namespace krv::scan {

const std::string_view kBanner =
    "KRV Version 1.0 Copyright (C) 2026 by the KRV developers: structured RPG II";

void writeStartLine(recfile::ScreenFile& screen) {
  screen.writeLine("");
}

void writeBanner(recfile::ScreenFile& screen) {
  screen.writeLine(kBanner);
}

void writeProgress(recfile::ScreenFile& screen, int lineNumber, int memberSeq) {
  // Written for every record: built in place, without allocating.
  if (!screen.isShown()) return;
  char text[9];
  putDigitField(text, static_cast<unsigned long>(lineNumber), 4);
  text[4] = ':';
  if (memberSeq == 0)  // outside members, as most records are
    std::memcpy(text + 5, "0000", 4);
  else
    putDigitField(text + 5, static_cast<unsigned long>(memberSeq), 4);
  screen.writeProgress(std::string_view(text, sizeof text));
}

void writeErrorLines(recfile::ScreenFile& screen, std::string_view errorText, int errorNumber) {
  screen.writeLine(errorText.substr(0, 74));
  // The 1 is fixed text before two digits, so error 7 shows as ERROR 107.
  screen.writeLine("ERROR 1" + digitField(static_cast<unsigned long>(errorNumber), 2));
  screen.noteError();
}

void reportError(ScanState& s) {
  int number = s.errors.errorNumber;
  if (s.errorObserver) s.errorObserver(number, s.pass.recordsRead);
  writeErrorLines(s.screen, s.pass.errorText.text(), number);
  s.writeSource(s.stmtLine);
  s.writeErrorLine(number, s.pass.lineNumber);
}

}  // namespace krv::scan
