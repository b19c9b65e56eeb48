/*
 * Builds an 80-column record that carries an error number in the columns of a calculation, input
 * or output line. The phase digit and error number are first joined into one three-character text,
 * which the chosen variant then places in its own columns together with the record number. Each
 * call starts from a new line and shares no state.
 */
#include "analyser/errorline.h"

#include <string>

namespace krv::analyser {
namespace {

namespace layout {
constexpr Range kMark{1, 5};  // "K R V"
constexpr int kFormType = 6;
// C
constexpr Range kControlLevel{7, 8};
constexpr Range kOperation{28, 32};
constexpr Range kCalcText{33, 43};  // 'ERR# pnn'#
constexpr Range kCalcRecord{44, 47};
// I
constexpr Range kInputNumber{44, 47};  // #pnn
constexpr Range kInputTo{48, 51};
constexpr int kInputHash = 52;
constexpr Range kInputRecord{53, 56};
// O
constexpr int kOutputHash = 32;
constexpr Range kOutputRecord{33, 36};
constexpr Range kOutputEnd{40, 43};
constexpr Range kOutputText{45, 54};  // 'ERR# pnn'
}  // namespace layout

}  // namespace

ErrorLine errorLine(char variant, int phase, int errorNumber, std::string_view recordNumber,
                    std::string_view controlLevel) {
  // The remainder keeps the phase to one digit, so the text fits its fixed columns: phase 2 with
  // error 7 gives "207", and 'ERR# 207'# fills exactly the 11 columns 33-43.
  std::string pnn =
      std::to_string(phase % 10) + digitField(static_cast<unsigned long>(errorNumber), 2);
  ErrorLine e;
  e.set(layout::kMark, "K R V");
  switch (variant) {
    case 'I':
      e.put(layout::kFormType, 'I');
      e.set(layout::kInputNumber, "#" + pnn);
      e.set(layout::kInputTo, "9999");
      e.put(layout::kInputHash, '#');
      e.set(layout::kInputRecord, recordNumber);
      break;
    case 'O':
      e.put(layout::kFormType, 'O');
      e.put(layout::kOutputHash, '#');
      e.set(layout::kOutputRecord, recordNumber);
      e.set(layout::kOutputEnd, "9999");
      e.set(layout::kOutputText, "'ERR# " + pnn + "'");
      break;
    default:
      e.put(layout::kFormType, 'C');
      e.set(layout::kControlLevel, controlLevel);
      e.set(layout::kOperation, "MOVE ");
      e.set(layout::kCalcText, "'ERR# " + pnn + "'#");
      e.set(layout::kCalcRecord, recordNumber);
      break;
  }
  return e;
}

}  // namespace krv::analyser
