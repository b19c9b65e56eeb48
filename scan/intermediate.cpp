/*
 * Builds the records of the intermediate program and returns them, keeping no state between calls.
 * What a form needs to know of the pass comes in through RecordContext or plain arguments.
 * sourceForm and generatedForm copy the line first and put number and mark over it, so that order
 * must stay.
 */
#include "scan/intermediate.h"

#include <string>

#include "analyser/errorline.h"
#include "scan/speclines.h"

namespace krv::scan {

namespace {
std::string number4(int n) {
  return digitField(static_cast<unsigned long>(n), 4);
}
}  // namespace

recfile::Record sourceForm(const analyser::StmtLine& line, const RecordContext& ctx) {
  recfile::Record rec;
  rec.set(1, 80, line.text());
  // Phase two finds its statements by the "+" in position 5 alone, so a
  // statement marked in column 8 gets it there too.
  if (ctx.blockVerb) rec.put(rpgpgm::kMark, '+');
  if (ctx.expanding && !ctx.dataSection) {
    if (!ctx.controlRecord) rec.set(rpgpgm::kNumber, number4(ctx.lineNumber));
    // A structured statement keeps the + set above, since a / over it would hide it from phase
    // two.
    if (!ctx.blockVerb) rec.put(rpgpgm::kMark, '/');
  }
  return rec;
}

recfile::Record generatedForm(const analyser::CalcLine& line, const RecordContext& ctx) {
  recfile::Record rec;
  rec.set(1, 74, line.text());
  rec.set(rpgpgm::kNumber, number4(ctx.lineNumber));
  if (ctx.expanding && !ctx.blockVerb) rec.put(rpgpgm::kMark, '/');
  return rec;
}

recfile::Record generatedOutputForm(const OutputFieldLine& field, int lineNumber) {
  recfile::Record rec;
  rec.set(rpgpgm::kNumber, number4(lineNumber));
  rec.set(rpgpgm::kGeneratedMark, "-O");
  rec.put(ospec::kPolarity, field.polarity);
  rec.set(ospec::kIndicator, field.indicator.text());
  // The ten columns of the reference reach from 32 to 41, so it must be set before the codes and
  // the end position or its blanks would wipe them.
  rec.set(ospec::kReference, field.reference.text());
  rec.put(ospec::kEditCode, field.editCode);
  rec.put(ospec::kBlankAfter, field.blankAfter);
  std::string end = number4(field.endPosition);
  // 0085 becomes two blanks and 85, and an end position of 0 comes out wholly blank.
  for (std::size_t i = 0; i < end.size() && end[i] == '0'; ++i) end[i] = ' ';
  rec.set(ospec::kEndPosition, end);
  rec.set(ospec::kConstant, field.constant.text());
  return rec;
}

recfile::Record errorForm(char variant, int errorNumber, int lineNumber,
                          std::string_view controlLevel) {
  return recfile::Record(
      analyser::errorLine(variant, 1, errorNumber, number4(lineNumber), controlLevel).text());
}

}  // namespace krv::scan
