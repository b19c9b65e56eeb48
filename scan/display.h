// The console of phase one: start line, banner, progress counter, errors.
#pragma once

#include <string>
#include <string_view>

#include "recfile/screenfile.h"

namespace krv {

// "KRV Version 1.0", a blank and the maker's notice: 75 characters in all.
extern const std::string_view kBanner;

void writeStartLine(ScreenFile& screen);
void writeBanner(ScreenFile& screen);
// lineNumber:memberSeq, both four digits, ended by carriage return only.
void writeProgress(ScreenFile& screen, int lineNumber, int memberSeq);
// The error text (positions 1-74 of the record as read), then "ERROR 1nn".
void writeErrorLines(ScreenFile& screen, std::string_view errorText, int errorNumber);

}  // namespace krv
