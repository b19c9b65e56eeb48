#include "scan/scanpass.h"

#include "platform/date.h"
#include "platform/stopsignal.h"
#include "recfile/columns.h"
#include "scan/members.h"
#include "scan/processline.h"

namespace krv {

ScanPass::ScanPass(ScreenFile& s, HaltPrompt& h)
    : screen(s),
      halt(h),
      source("SOURCE.DAT", h),
      rpgpgm("RPGPGM.DAT", h),
      state(
          s, [this](const Record& rec) { rpgpgm.write(rec.text()); },
          [this](std::string_view key, std::string& record) {
            int status = macros.readByKey(key, record);
            if (status == KeyedFile::kFound) return true;
            if (status != KeyedFile::kNotFound)
              HaltPrompt::endOrSkip(halt.show(status, "MACROS", AnswerSet::End));
            return false;
          },
          [this](std::string_view record, bool replace) {
            int status = replace ? macros.rewrite(record) : macros.add(record);
            if (status != 0) HaltPrompt::endOrSkip(halt.show(status, "MACROS", AnswerSet::End));
          }) {}

void ScanPass::openFiles() {
  // In this order; a failing open stops before the later files are touched,
  // so a missing SOURCE.DAT leaves an earlier RPGPGM.DAT as it was.
  source.openInput();
  files.opened([this] { source.close(); });
  if (int status = macros.open("MACROS"))
    HaltPrompt::endOrSkip(halt.show(status, "MACROS", AnswerSet::End));
  files.opened([this] {
    if (int status = macros.close()) halt.show(status, "MACROS", AnswerSet::End);
  });
  rpgpgm.openOutput();
  files.opened([this] { rpgpgm.close(); });
  screen.open();
  files.opened([this] { screen.close(); });
}

void ScanPass::run() {
  runSource(state, [this](Record& record) { return source.read(record); });
}

void runSource(ScanState& s, const std::function<bool(Record&)>& next) {
  Record record;
  for (;;) {
    try {
      // A stop signal ends the run between two records, as answer 2 does.
      if (platform::stopSignal()) throw EndRun{};
      if (!next(record)) break;
      processRecord(s, record);
    } catch (const SkipRecord&) {
      // The rest of the record's work is abandoned, lines queued for it too.
      s.queue.queueCount = 0;
      s.queue.queueMode = 0;
      s.errors.clear();
      abandonExpansion(s);
    }
  }
  try {
    endRun(s);
  } catch (const SkipRecord&) {
  }
}

std::string runDateText() {
  platform::Date d = platform::today();
  return digitField(static_cast<unsigned long>(d.month), 2) +
         digitField(static_cast<unsigned long>(d.day), 2) +
         digitField(static_cast<unsigned long>(d.year % 100), 2);
}

int runScan(ScreenFile& screen, HaltPrompt& halt, const std::function<void(ScanPass&)>& setUp) {
  platform::catchStopSignals();
  ScanPass pass(screen, halt);
  if (setUp) setUp(pass);
  try {
    startRun(pass.state, runDateText());
    pass.openFiles();
    pass.run();
  } catch (const EndRun&) {
  }
  pass.files.closeAll();
  screen.flush();
  screen.endRun(passSummary("krvscan", pass.source.recordsRead(), pass.rpgpgm.linesWritten(),
                            "RPGPGM.DAT", screen.errorsShown()));
  return platform::runExitStatus();
}

int runScan() {
  ScreenFile screen;
  HaltPrompt halt(screen);
  return runScan(screen, halt);
}

}  // namespace krv
