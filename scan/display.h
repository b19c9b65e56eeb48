// The console of phase one: start line, banner, progress counter, and the
// error report, which goes both to the console and into RPGPGM.DAT.
#pragma once

#include <string_view>

#include "recfile/screenfile.h"

namespace krv::scan {

struct ScanState;

// "KRV Version 1.0", a blank and the maker's notice: 75 characters in all.
extern const std::string_view kBanner;

void writeStartLine(recfile::ScreenFile& screen);
void writeBanner(recfile::ScreenFile& screen);
// lineNumber:memberSeq, both four digits, ended by carriage return only.
void writeProgress(recfile::ScreenFile& screen, int lineNumber, int memberSeq);
// The error text (positions 1-74 of the record as read), then "ERROR 1nn".
void writeErrorLines(recfile::ScreenFile& screen, std::string_view errorText, int errorNumber);

// The error report for the line in stmtLine: the two console lines, then
// the line in source form and the error line in RPGPGM.DAT. The caller has
// blanked column 5 where the rules say so, and clears the error after.
void reportError(ScanState& s);

}  // namespace krv::scan
