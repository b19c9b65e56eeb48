#include "scan/intermediate.h"

#include <string>

namespace krv {

Record sourceForm(const StmtLine& line, const RecordContext& ctx) {
  Record rec;
  rec.set(1, 80, line.text());
  if (ctx.expanding && !ctx.dataSection) {
    if (!ctx.controlRecord)
      rec.set(1, 4, digitField(static_cast<unsigned long>(ctx.lineNumber), 4));
    if (!ctx.blockVerb) rec.put(5, '/');
  }
  return rec;
}

Record generatedForm(const CalcLine& line, const RecordContext& ctx) {
  Record rec;
  rec.set(1, 74, line.text());
  rec.set(1, 4, digitField(static_cast<unsigned long>(ctx.lineNumber), 4));
  if (ctx.expanding && !ctx.blockVerb) rec.put(5, '/');
  return rec;
}

Record errorForm(char variant, int errorNumber, int lineNumber, std::string_view controlLevel) {
  Record rec;
  std::string nn = digitField(static_cast<unsigned long>(errorNumber), 2);
  std::string nnnn = digitField(static_cast<unsigned long>(lineNumber), 4);
  rec.set(1, 5, "K R V");
  rec.put(6, variant);
  switch (variant) {
    case 'I':
      rec.set(44, 47, "#1  ");
      rec.set(46, 47, nn);
      rec.set(48, 51, "9999");
      rec.put(52, '#');
      rec.set(53, 56, nnnn);
      break;
    case 'O':
      rec.put(32, '#');
      rec.set(33, 36, nnnn);
      rec.set(40, 43, "9999");
      rec.set(45, 54, "'ERR# 1  '");
      rec.set(52, 53, nn);
      break;
    default:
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
