/*
 * Connects the scan state to its files and runs the pass from start to finish. A SOURCE.DAT record
 * goes from the reader to processRecord; what the state then writes or looks up comes back through
 * callbacks to RPGPGM.DAT and MACROS. runScan prepares the state before a file is opened, hands
 * the opening and the record steps to the record layer, and reports the counts afterwards.
 * runSource runs the same steps over another supply of records.
 */
#include "scan/scanpass.h"

#include "platform/date.h"
#include "platform/stopsignal.h"
#include "recfile/columns.h"
#include "recfile/programrun.h"
#include "scan/members.h"
#include "scan/processline.h"

namespace krv::scan {

// The callbacks hold `this`, so the pass must stay at one address. ScanState's deleted copy
// constructor ensures it, since it leaves ScanPass without copy or move.
ScanPass::ScanPass(recfile::ScreenFile& s, recfile::HaltPrompt& h)
    : screen(s),
      halt(h),
      source("SOURCE.DAT", h),
      rpgpgm("RPGPGM.DAT", h),
      state(
          s, [this](std::string_view record) { rpgpgm.write(record); },
          [this](std::string_view key, std::string& record) {
            int status = macros.readByKey(key, record);
            recfile::haltOnKeyedFailure(halt, status, "MACROS");
            return status == recfile::KeyedFile::kFound;
          },
          [this](std::string_view record, bool replace) {
            recfile::haltOnKeyedFailure(halt, replace ? macros.rewrite(record) : macros.add(record),
                                        "MACROS");
          }) {}

void ScanPass::openFiles(recfile::RunFiles& files) {
  // In this order; a failing open stops before the later files are touched,
  // so a missing SOURCE.DAT leaves an earlier RPGPGM.DAT as it was.
  source.openInput();
  // The close is registered once the open has returned, so the list holds closes just for files
  // that were opened.
  files.opened([this] { source.close(); });
  recfile::haltOnKeyedFailure(halt, macros.open("MACROS"), "MACROS");
  files.opened([this] {
    if (int status = macros.close()) halt.show(status, "MACROS", recfile::AnswerSet::kEnd);
  });
  rpgpgm.openOutput();
  files.opened([this] { rpgpgm.close(); });
  screen.open();
  files.opened([this] { screen.close(); });
}

recfile::RecordSteps sourceSteps(ScanState& s, std::function<bool(recfile::Record&)> next) {
  return recfile::RecordSteps{std::move(next),
                              [&s](const recfile::Record& record) { processRecord(s, record); },
                              [&s] {
                                // The rest of the record's work is abandoned, lines queued for it
                                // too.
                                s.queue.discard();
                                s.errors.clear();
                                abandonExpansion(s);
                              },
                              [&s] { endRun(s); }};
}

void runSource(ScanState& s, std::function<bool(recfile::Record&)> next) {
  recfile::runRecords(sourceSteps(s, std::move(next)));
}

std::string runDateText() {
  platform::Date d = platform::today();
  // The remainder leaves two digits of the year: 2031 gives 31.
  return digitField(static_cast<unsigned long>(d.month), 2) +
         digitField(static_cast<unsigned long>(d.day), 2) +
         digitField(static_cast<unsigned long>(d.year % 100), 2);
}

int runScan(recfile::ScreenFile& screen, recfile::HaltPrompt& halt,
            const std::function<void(ScanPass&)>& setUp) {
  platform::catchStopSignals();
  ScanPass pass(screen, halt);
  // Calling an empty std::function throws, and the default `setUp` is empty.
  if (setUp) setUp(pass);
  // Declared after `pass`, so it is destroyed first: the closes registered in it refer to the
  // pass.
  recfile::RunFiles files;
  startRun(pass.state, runDateText());
  runProgram(
      files, [&pass](recfile::RunFiles& f) { pass.openFiles(f); },
      sourceSteps(pass.state,
                  [&pass](recfile::Record& record) { return pass.source.read(record); }));
  screen.flush();
  screen.endRun(recfile::passSummary("krvscan", pass.source.recordsRead(),
                                     pass.rpgpgm.linesWritten(), "RPGPGM.DAT",
                                     screen.errorsShown()));
  return platform::runExitStatus();
}

int runScan() {
  recfile::ScreenFile screen;
  recfile::HaltPrompt halt(screen);
  return runScan(screen, halt);
}

}  // namespace krv::scan
