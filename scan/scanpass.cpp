#include "scan/scanpass.h"

#include "scan/display.h"

namespace krv {

RecordKind recordKind(const StmtLine& line) {
  if (line.get(1, 2) == "//") return RecordKind::Control;
  if (line.get(1, 2) == "**") return RecordKind::DataStart;
  return RecordKind::Spec;
}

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

RecordContext ScanPass::context() const {
  RecordContext ctx;
  ctx.lineNumber = lineNumber;
  ctx.expanding = expanding;
  ctx.dataSection = dataSection;
  ctx.controlRecord = kind == RecordKind::Control;
  return ctx;
}

void ScanPass::writeSource(const StmtLine& line) {
  rpgpgm.write(sourceForm(line, context()).text());
}

void ScanPass::processLine() {
  writeSource(stmtLine);
}

void ScanPass::run() {
  Record record;
  for (;;) {
    try {
      if (!source.read(record)) break;
      lineNumber = (lineNumber + 1) % 10000;
      if (!firstRecordDone) {
        writeBanner(screen);
        firstRecordDone = true;
      }
      writeProgress(screen, lineNumber, memberSeq);
      stmtLine = StmtLine(record.get(1, 80));
      kind = recordKind(stmtLine);
      if (kind == RecordKind::DataStart) dataSection = true;
      memberSeq = 0;
      processLine();
    } catch (const SkipRecord&) {
    }
  }
}

int runScan() {
  ScreenFile screen;
  HaltPrompt halt(screen);
  ScanPass pass(screen, halt);
  try {
    writeStartLine(screen);
    pass.openFiles();
    pass.run();
  } catch (const EndRun&) {
  }
  pass.files.closeAll();
  screen.flush();
  return 0;
}

}  // namespace krv
