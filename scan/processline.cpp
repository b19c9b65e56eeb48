#include "scan/processline.h"

#include "scan/directives.h"
#include "scan/display.h"
#include "scan/emitline.h"
#include "scan/exptab.h"
#include "scan/libsubs.h"
#include "scan/members.h"
#include "scan/outputgroup.h"
#include "scan/scanstate.h"
#include "scan/statement.h"

namespace krv::scan {

namespace {

bool isDataLine(const analyser::StmtLine& line) {
  return line.get(1, 2) == "**";
}

// The error report of a line: what was queued for it is dropped; the echo
// has column 5 blank, except on a "**" line.
void reportLineError(ScanState& s, bool dataLine) {
  s.queue.discard();
  if (!dataLine) s.stmtLine.put(5, ' ');
  reportError(s);
  s.errors.clear();
}

// The last step of every line that was not cut short by an error 14 or 15.
void endLine(ScanState& s, bool dataLine, bool& continuation) {
  continuation = s.stmt.continuesNext;
  if (s.errors.errorSet) reportLineError(s, dataLine);
}

void firstRecord(ScanState& s) {
  writeBanner(s.screen);
  s.lines.specType = 'I';
  s.lines.endPos.set(1, 4, "0001");
  s.lines.workIndicator.set(1, 2, "L9");
  s.queue.queueCapacity = analyser::LineQueue::kSize;
  s.analyser.quoteChar = '\'';
  s.pass.defineMode = false;
  s.pass.firstRecordDone = true;
}

}  // namespace

void startRun(ScanState& s, std::string_view runDate) {
  s.lines.runDate.set(1, 6, runDate);
  writeStartLine(s.screen);
}

void processLine(ScanState& s, bool& continuation) {
  analyser::Analyser& a = s.analyser;
  analyser::Analysis& st = s.stmt;
  PassState& p = s.pass;
  analyser::StmtLine& line = s.stmtLine;
  s.errors.clear();
  st.continuesNext = false;
  p.directiveFound = false;

  bool dataLine = isDataLine(line);
  // A statement asks for analysis by its "+"; in the table section only a
  // copy request does.
  bool mark = analyser::hasStatementMark(line);
  p.isCalc = line.at(6) == 'C';
  if (p.dataSection) {
    mark = false;
    p.isCalc = false;
  }
  if (dataLine) mark = p.sourceCopyRequest;
  if (line.at(6) == 'H') s.lines.programId.set(1, 6, line.get(analyser::stmt::kProgramId));

  if (!mark && continuation) {
    if (line.at(7) == '*') {
      st.continuesNext = true;  // comment lines may stand between the lines of a condition
    } else {
      s.errors.record(14);
      reportLineError(s, dataLine);
      return;
    }
  }
  if (!mark && !dataLine) {
    passLine(s);
    endLine(s, dataLine, continuation);
    return;
  }

  analyser::analyseStatement(a, {.line = line,
                                 .analyseMark = mark,
                                 .shortStart = dataLine,
                                 .isContinuation = continuation,
                                 .firstTokenOnly = p.defineMode});
  line = st.stmtLine;  // columns 75-80 are blanked when a statement was split off
  if (st.continuesNext && st.pos.posAndDo > 0) {
    s.errors.record(15);
    reportLineError(s, dataLine);
    return;
  }
  if (!continuation) statementStep(s);
  if (dataLine && !p.directiveFound) {
    // Only a copy request is carried out on a "**" line; whatever the
    // analysis queued for its words is no line of the program.
    s.queue.discard();
    passLine(s);
    endLine(s, dataLine, continuation);
    return;
  }
  if (st.blockVerb) {
    // Structured statements go on unchanged for phase two, which makes their
    // lines; whatever was queued for them is dropped.
    s.writeSource(line, true);
    s.queue.discard();
  }
  if (p.directiveFound) dispatchDirective(s);
  if (!s.errors.errorSet) s.queue.flush(s.build.calcLine);
  endLine(s, dataLine, continuation);
}

void processRecord(ScanState& s, const recfile::Record& record) {
  PassState& p = s.pass;
  analyser::StmtLine& line = s.stmtLine;
  p.lineNumber = (p.lineNumber + 1) % 10000;
  ++p.recordsRead;
  if (!p.firstRecordDone) firstRecord(s);
  writeProgress(s.screen, p.lineNumber, p.memberSeq);

  // The record becomes the statement line only once the library
  // subroutines that its arrival may bring in have used that line.
  analyser::StmtLine current(record.get(1, 80));
  p.errorText.set(1, 74, record.get(1, 74));
  EXPTAB(current);
  p.sourceKind = recordKind(current);
  p.sourceCopyRequest = current.get(1, 7) == "** COPY";

  if (p.defineMode) {
    line = current;
    storeDefinitionLine(s);
  } else {
    bool ordinary = p.sourceKind == RecordKind::kOrdinary;
    bool data = p.sourceKind == RecordKind::kData;
    if (!s.library.builtinsDone && ((ordinary && current.at(6) == 'O') || (data && !p.dataSection)))
      addLibrarySubroutines(s);
    line = current;
    if (ordinary) p.errorForm = line.at(6) == 'I' || line.at(6) == 'O' ? line.at(6) : 'C';
    if (data) {
      expandPendingGroup(s);
      p.dataSection = true;
    }
    p.nestedPending = false;
    s.errors.clear();
    p.memberSeq = 0;
    processLine(s, p.continuation);
    if (p.expanding) {
      analyser::StmtLine callLine = line;
      if (runExpansionLoop(s, p.continuation) == 0) {
        s.errors.record(10);
        line = callLine;
      }
    }
  }
  if (s.errors.errorSet) {
    if (p.sourceKind != RecordKind::kData) line.put(5, ' ');
    reportError(s);
    s.errors.clear();
  }
}

void endRun(ScanState& s) {
  closeOpenDefinition(s);
  if (!s.library.builtinsDone) addLibrarySubroutines(s);
  expandPendingGroup(s);
}

}  // namespace krv::scan
