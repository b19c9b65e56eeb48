#include "scan/scanstate.h"

#include "scan/emitline.h"

namespace krv::scan {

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
  writeRecord(sourceForm(line, context(blockStatement)));
}

void ScanState::writeGenerated(const analyser::CalcLine& line) {
  writeRecord(generatedForm(line, context(false)));
}

void ScanState::writeErrorLine(int number, int lineNumber) {
  writeRecord(errorForm(pass.errorForm, number, lineNumber, lines.ctlLevel.text()));
}

void ScanState::writeGroupField(const OutputFieldLine& field) {
  writeRecord(generatedOutputForm(field, pass.lineNumber));
}

}  // namespace krv::scan
