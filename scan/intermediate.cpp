#include "scan/intermediate.h"

#include <string>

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
  Record rec;
  std::string nn = digitField(static_cast<unsigned long>(errorNumber), 2);
  std::string nnnn = number4(lineNumber);
  rec.set(1, 5, "K R V");
  switch (variant) {
    case 'I':
      rec.put(6, 'I');
      rec.set(44, 47, "#1  ");
      rec.set(46, 47, nn);
      rec.set(48, 51, "9999");
      rec.put(52, '#');
      rec.set(53, 56, nnnn);
      break;
    case 'O':
      rec.put(6, 'O');
      rec.put(32, '#');
      rec.set(33, 36, nnnn);
      rec.set(40, 43, "9999");
      rec.set(45, 54, "'ERR# 1  '");
      rec.set(52, 53, nn);
      break;
    default:
      rec.put(6, 'C');
      rec.set(7, 8, controlLevel);
      rec.set(28, 32, "MOVE ");
      rec.set(33, 43, "'ERR# 1  '#");
      rec.set(40, 41, nn);
      rec.set(44, 47, nnnn);
      break;
  }
  return rec;
}

}  // namespace krv
