#include "scan/scanstate.h"

#include "scan/emitline.h"

namespace krv::scan {

namespace {
// A record made in one of the forms goes out as its text.
void writeForm(const ScanState::RecordSink& sink, const recfile::Record& record) {
  sink(trimBlanks(formText(record)));
}
}  // namespace

RecordKind recordKind(const analyser::StmtLine& line) {
  std::string_view kind = line.get(1, 2);
  if (kind == "//") return RecordKind::kControl;
  if (kind == "**") return RecordKind::kData;
  return RecordKind::kOrdinary;
}

ScanState::ScanState(recfile::ScreenFile& console, RecordSink sink, MemberReader reader,
                     MemberWriter writer)
    : queue(errors, [this](analyser::CalcLine& line) { emitLine(*this, line); }),
      analyser(errors, queue, stmt, build),
      screen(console),
      writeRecord(std::move(sink)),
      readMember(std::move(reader)),
      writeMember(std::move(writer)) {}

RecordContext ScanState::context(bool blockStatement) const {
  RecordContext ctx;
  ctx.lineNumber = pass.lineNumber;
  ctx.expanding = pass.expanding;
  ctx.dataSection = pass.dataSection;
  ctx.blockVerb = blockStatement;
  ctx.controlRecord = pass.sourceKind == RecordKind::kControl;
  return ctx;
}

void ScanState::writeSource(const analyser::StmtLine& line, bool blockStatement) {
  RecordContext ctx = context(blockStatement);
  // Most lines go out as they stand: their text is handed on from where it
  // was stored long before, with no record made and read back at once.
  if (sourceFormIsLine(ctx)) {
    writeRecord(trimBlanks(line.text()));
    return;
  }
  writeForm(writeRecord, sourceForm(line, ctx));
}

void ScanState::writeGenerated(const analyser::CalcLine& line) {
  writeForm(writeRecord, generatedForm(line, context(false)));
}

void ScanState::writeErrorLine(int number, int lineNumber) {
  writeForm(writeRecord, errorForm(pass.errorForm, number, lineNumber, lines.ctlLevel.text()));
}

void ScanState::writeGroupField(const OutputFieldLine& field) {
  writeForm(writeRecord, generatedOutputForm(field, pass.lineNumber));
}

}  // namespace krv::scan
