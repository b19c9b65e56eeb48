// The steps of phase one for each SOURCE.DAT record, processLine for one
// line (a SOURCE.DAT record, a member line or a made-up line), and the end
// of the run.
#pragma once

#include "recfile/linefile.h"

namespace krv::scan {

struct ScanState;

// The run date (MMDDYY) read at start; the console's first line.
void startRun(ScanState& s, std::string_view runDate);
// One SOURCE.DAT record, as the record layer read it.
void processRecord(ScanState& s, const recfile::Record& record);
// One line in stmtLine. `continuation` says whether it continues the
// condition of the line before; on return, whether the next line does.
void processLine(ScanState& s, bool& continuation);
// After the last record, before the files are closed.
void endRun(ScanState& s);

}  // namespace krv::scan
