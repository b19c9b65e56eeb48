#include "scan/intermediate.h"

#include <string>

#include "analyser/errorline.h"

namespace krv {

namespace {
std::string number4(int n) {
  return digitField(static_cast<unsigned long>(n), 4);
}
}  // namespace

Record sourceForm(const StmtLine& line, const RecordContext& ctx) {
  Record rec;
  rec.set(1, 80, line.text());
  // Phase two finds its statements by the "+" in position 5 alone, so a
  // statement marked in column 8 gets it there too.
  if (ctx.blockVerb) rec.put(5, '+');
  if (ctx.expanding && !ctx.dataSection) {
    if (!ctx.controlRecord) rec.set(1, 4, number4(ctx.lineNumber));
    if (!ctx.blockVerb) rec.put(5, '/');
  }
  return rec;
}

Record generatedForm(const CalcLine& line, const RecordContext& ctx) {
  Record rec;
  rec.set(1, 74, line.text());
  rec.set(1, 4, number4(ctx.lineNumber));
  if (ctx.expanding && !ctx.blockVerb) rec.put(5, '/');
  return rec;
}

Record generatedOutputForm(const OutputFieldLine& field, int lineNumber) {
  Record rec;
  rec.set(1, 4, number4(lineNumber));
  rec.set(5, 6, "-O");
  rec.put(23, field.polarity);
  rec.set(24, 25, field.indicator.text());
  rec.set(32, 41, field.reference.text());
  rec.put(38, field.editCode);
  rec.put(39, field.blankAfter);
  std::string end = number4(field.endPosition);
  for (std::size_t i = 0; i < end.size() && end[i] == '0'; ++i) end[i] = ' ';
  rec.set(40, 43, end);
  rec.set(45, 70, field.constant.text());
  return rec;
}

Record errorForm(char variant, int errorNumber, int lineNumber, std::string_view controlLevel) {
  return Record(errorLine(variant, 1, errorNumber, number4(lineNumber), controlLevel).text());
}

}  // namespace krv
