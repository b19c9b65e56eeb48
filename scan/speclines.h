// The columns of the RPG II lines phase one reads or writes besides the
// calculation and statement lines (analyser/calcline.h), named once.
#pragma once

#include "recfile/columns.h"

namespace krv::scan {

// File description line (F).
namespace fspec {
constexpr Range kFileName{7, 13};  // as far as the device files are remembered
constexpr Range kDevice{40, 46};   // PRINTER, CRT77, KEYBORD, WORKSTN ...
}  // namespace fspec

// Input field line (I).
namespace ispec {
constexpr int kFormat = 43;     // P packed, B binary, blank zoned
constexpr Range kFrom{44, 47};  // first position of the field
constexpr Range kTo{48, 51};    // last position: the end position a DS goes on from
constexpr int kDecimals = 52;
constexpr Range kFieldName{53, 58};
}  // namespace ispec

// Output field line (O), and the GEN line that opens a repeated group.
namespace ospec {
constexpr int kPolarity = 23;  // "N" or blank before the indicator
constexpr Range kIndicator{24, 25};
constexpr Range kFieldName{32, 37};
constexpr Range kReference{32, 41};    // field name, or the reference of a generated field
constexpr Range kGenWord{32, 34};      // "GEN" on the line that opens a group
constexpr Range kRepeatCount{35, 36};  // on the GEN line
constexpr int kEditCode = 38;
constexpr int kBlankAfter = 39;
constexpr Range kEndPosition{40, 43};
constexpr int kFormat = 44;  // "+": a line of a repeated output group
constexpr Range kConstant{45, 70};
}  // namespace ospec

// An RPGPGM.DAT record: the line with its number and its mark.
namespace rpgpgm {
constexpr Range kNumber{1, 4};  // the SOURCE.DAT record, four digits
constexpr int kMark = 5;        // "+" statement, "-" generated, "/" from a member
constexpr Range kGeneratedMark{5, 6};
}  // namespace rpgpgm

}  // namespace krv::scan
