// The pass over RPGPGM.DAT: files, banner and progress, the record flow,
// the choice of the statement family, error reporting and the end checks.
#include <cstring>
#include <string>

#include "logic/logicpass.h"
#include "platform/stopsignal.h"
#include "recfile/haltprompt.h"
#include "recfile/programrun.h"
#include "recfile/runfiles.h"

namespace krv::logic {

// "KRV Phase Two - Logic Processor" and the maker's notice: 75 characters.
const std::string_view kLogicBanner =
    "KRV Phase Two - Logic Processor - Copyright (C) 2026 by the KRV developers.";
static_assert(
    std::string_view("KRV Phase Two - Logic Processor - Copyright (C) 2026 by the KRV developers.")
        .size() == 75);

namespace {

enum Family { kNone = 0, kIf = 1, kSelect = 2, kLoop = 3, kDo = 4, kLevel = 5 };

void writeScreenError(LogicPass& p, const Columns<80>& r, int errorNumber) {
  if (p.errorObserver) p.errorObserver(errorNumber);
  p.screen.writeLine(r.get(1, 74));
  p.screen.writeLine("ERROR 2" + digitField(static_cast<unsigned long>(errorNumber), 2));
  p.screen.noteError();
}

void writeProgress(LogicPass& p) {
  if (!p.screen.isShown()) return;
  char text[4];
  putDigitField(text, static_cast<unsigned long>(p.writer.sequence), 4);
  p.screen.writeProgress(std::string_view(text, sizeof text));
}

// Family, verb code and label prefix of a new statement.
void classify(LogicPass& p) {
  analyser::Analysis& st = p.stmt;
  DriverState& d = p.driver;
  d.family = kNone;
  d.verbCode.clear();
  d.prefix.clear();
  p.build.condFlags = 0;
  p.cond.reset();
  if (st.blockVerb) {
    d.family = st.verbInfo.at(1) - '0';
    d.verbCode = Columns<2>(st.verbInfo.get(2, 3));
    d.prefix = Columns<2>(st.verbInfo.get(4, 5));
    // EXITIF serves the innermost loop, a LOOP or a DO.
    if (d.verbCode.text() == "EX" && innermostIs(p, "#L")) d.prefix = Columns<2>("#L");
  } else if (sameLeading(st.slot(1).text(), "LEVEL", analyser::Token::kSize)) {
    d.family = kLevel;
  } else {
    p.errors.record(14);
  }
}

// A structured-statement record; false when the record's processing ends
// at once (errors 11 and 13).
bool statementRecord(LogicPass& p) {
  analyser::Analyser& a = p.analyser;
  analyser::Analysis& st = p.stmt;
  DriverState& d = p.driver;
  analyser::analyseStatement(
      a, {.line = analyser::StmtLine(p.record.text()), .isContinuation = d.isContinuation});
  if (st.continuesNext && st.pos.posAndDo != 0) {
    p.errors.record(13);
    return false;
  }
  if (!d.isContinuation) classify(p);
  if (d.afterSelect && (d.family != kSelect || d.verbCode.text() == "SL")) {
    p.errors.record(11);
    return false;
  }
  if (d.family >= kIf && d.family <= kDo && d.programId.text() == "EXAMPL")
    writeCopied(p, p.record);
  switch (d.family) {
    case kIf:
      ifFamily(p);
      break;
    case kSelect:
      selectFamily(p);
      break;
    case kLoop:
      loopFamily(p);
      break;
    case kDo:
      doFamily(p);
      break;
    case kLevel:
      levelStatement(p);
      break;
    default:
      break;
  }
  // Only a statement with a condition may go on in the next record; the
  // others (ENDIF OR, ENDLOOP AND) are caught here, where no condition
  // was built to catch them.
  if (st.continuesNext) {
    std::string_view code = d.verbCode.text();
    if (code != "IF" && code != "EI" && code != "EX" && code != "DO" && code != "CS")
      p.errors.record(9);
  }
  if (!p.errors.errorSet) p.queue.flush(p.build.calcLine);
  return true;
}

// A READ without resulting indicators gets the work indicator as its
// end-of-file indicator.
void completeRead(const LogicPass& p, analyser::CalcLine& line) {
  if (line.get(analyser::calc::kOperation) == "READ " && line.isBlank(analyser::calc::kResulting))
    line.set(analyser::calc::kEqual, p.blocks.workIndicator.text());
}

}  // namespace

void writeRecord(LogicPass& p) {
  if (p.driver.dataSection) {
    writeTableRecord(p);
    return;
  }
  if (p.record.at(6) != 'C') {
    writeCopied(p, p.record);
    return;
  }
  analyser::CalcLine work(p.record.get(1, 74));
  noteControlLevel(p, work);
  if (!resolveBlockTargets(p, work)) return;
  completeRead(p, work);
  writeCalcRecord(p, work);
}

// The queue hands over a line it holds no more: it is completed in place.
void LogicPass::emitLine(LogicPass& p, analyser::CalcLine& line) {
  if (!resolveBlockTargets(p, line)) return;
  completeRead(p, line);
  writeGenerated(p, line);
}

LogicPass::LogicPass(recfile::ScreenFile& s, OutputSink out) : screen(s), output(std::move(out)) {
  blocks.labelTable[1] = Label("#SR");
  analyser.quoteChar = '\'';
  queue.queueCapacity = analyser::LineQueue::kSize;
}

void LogicPass::processRecord(const recfile::Record& input) {
  handleRecord(input);
  if (recordDone) recordDone();
}

void LogicPass::handleRecord(const recfile::Record& input) {
  ++driver.recordsRead;
  std::memcpy(record.data(), input.data(), Columns<80>::kSize);
  if (!driver.firstRecordDone) {
    screen.writeLine(kLogicBanner);
    driver.firstRecordDone = true;
  }
  bool control = record.get(1, 2) == "//";
  bool tableMark = record.get(1, 2) == "**";
  if (!control && !tableMark && record.at(6) == 'H')
    driver.programId = Columns<6>(record.get(75, 80));
  if (tableMark && !driver.dataSection) {
    if (!blocksAtRest(*this)) {
      // The table section cannot begin inside a block: the blocks are
      // given up and the "**" line is kept as an ordinary numbered line.
      resetBlocksToRest(*this);
      writeScreenError(*this, record, 10);
      writeErrorLine(*this, record.get(1, 4), 10);
      writeCopied(*this, record);
      return;
    }
  }
  if (tableMark) driver.dataSection = true;
  // Only the table section writes records past position 80.
  if (driver.dataSection) fullRecord = input;
  errors.clear();
  writeProgress(*this);
  stmt.continuesNext = false;
  build.indicatorPlaced = false;
  driver.firstEmitDone = false;
  cond.clearMark();
  bool statement = record.at(5) == '+' && !driver.dataSection;

  bool checkContinuation = true;
  if (!statement) {
    if (driver.isContinuation && record.at(7) != '*') {
      errors.record(12);
      driver.isContinuation = false;
      checkContinuation = false;
    } else {
      if (driver.isContinuation) stmt.continuesNext = true;
      writeRecord(*this);
    }
  } else {
    checkContinuation = statementRecord(*this);
  }

  if (checkContinuation) {
    if (driver.isContinuation && !stmt.continuesNext && !build.indicatorPlaced) {
      errors.record(65);
      driver.isContinuation = false;
    } else {
      driver.isContinuation = stmt.continuesNext;
    }
  }

  if (errors.errorSet) {
    queue.discard();
    writeScreenError(*this, record, errors.errorNumber);
    writeCopied(*this, record);
    writeErrorLine(*this, record.get(1, 4), errors.errorNumber);
    errors.clear();
  }
}

void LogicPass::endOfInput() {
  if (blocksAtRest(*this)) return;
  writeScreenError(*this, record, 10);
  writeErrorLine(*this, record.get(1, 4), 10);
  Columns<80> last = writer.lastWritten;
  writeCopied(*this, last);
}

recfile::RecordSteps recordSteps(LogicPass& p, std::function<bool(recfile::Record&)> next) {
  return recfile::RecordSteps{std::move(next),
                              [&p](const recfile::Record& record) { p.processRecord(record); },
                              [&p] {
                                // Lines the record queued and did not write are its own:
                                // they must not go out with the next record.
                                p.queue.discard();
                                p.errors.clear();
                              },
                              [&p] { p.endOfInput(); }};
}

void runRecords(LogicPass& p, std::function<bool(recfile::Record&)> next) {
  recfile::runRecords(recordSteps(p, std::move(next)));
}

int runLogic() {
  recfile::ScreenFile screen;
  recfile::HaltPrompt halt(screen);
  return runLogic(screen, halt);
}

int runLogic(recfile::ScreenFile& screen, recfile::HaltPrompt& halt,
             const std::function<void(LogicPass&)>& setUp) {
  recfile::LineFile rpgpgm("RPGPGM.DAT", halt);
  recfile::LineFile outputFile("OUTPUT.DAT", halt);
  recfile::RunFiles files;
  platform::catchStopSignals();
  LogicPass pass(screen, [&outputFile](std::string_view line) { outputFile.write(line); });
  if (setUp) setUp(pass);
  screen.writeLine("");
  recfile::runProgram(
      files,
      [&](recfile::RunFiles& f) {
        // In this order; a failing open stops before the later files are
        // touched, so a missing RPGPGM.DAT leaves an earlier OUTPUT.DAT alone.
        rpgpgm.openInput();
        f.opened([&] { rpgpgm.close(); });
        outputFile.openOutput();
        f.opened([&] { outputFile.close(); });
        screen.open();
        f.opened([&] { screen.close(); });
      },
      recordSteps(pass, [&rpgpgm](recfile::Record& record) { return rpgpgm.read(record); }));
  screen.flush();
  screen.endRun(recfile::passSummary("krvlogic", rpgpgm.recordsRead(), outputFile.linesWritten(),
                                     "OUTPUT.DAT", screen.errorsShown()));
  return platform::runExitStatus();
}

}  // namespace krv::logic
