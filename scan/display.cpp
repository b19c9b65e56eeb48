#include "scan/display.h"

#include "recfile/columns.h"

namespace krv {

const std::string_view kBanner =
    "KRV Version 1.0 Copyright (C) 2026 by the KRV developers: structured RPG II";

void writeStartLine(ScreenFile& screen) {
  screen.writeLine("");
}

void writeBanner(ScreenFile& screen) {
  screen.writeLine(kBanner);
}

void writeProgress(ScreenFile& screen, int lineNumber, int memberSeq) {
  screen.writeProgress(digitField(static_cast<unsigned long>(lineNumber), 4) + ":" +
                       digitField(static_cast<unsigned long>(memberSeq), 4));
}

void writeErrorLines(ScreenFile& screen, std::string_view errorText, int errorNumber) {
  screen.writeLine(errorText.substr(0, 74));
  screen.writeLine("ERROR 1" + digitField(static_cast<unsigned long>(errorNumber), 2));
}

}  // namespace krv
