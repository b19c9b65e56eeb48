// The 74-column RPG II calculation line and the 80-column statement record,
// with their column ranges named once.
#pragma once

#include "recfile/columns.h"

namespace krv::analyser {

using CalcLine = Columns<74>;  // a generated calculation line, columns 1-74
using StmtLine = Columns<80>;  // a statement record, columns 1-80

namespace calc {
constexpr int kFormType = 6;          // "C"
constexpr Range kControlLevel{7, 8};  // L1-L9, LR, SR, AN, OR
constexpr Range kIndicators{9, 17};   // three conditioning indicators
constexpr Range kIndicator1{9, 11};   // "N" or blank, then two characters
constexpr Range kIndicator1Name{10, 11};
constexpr Range kIndicator2{12, 14};
constexpr Range kIndicator3{15, 17};
constexpr Range kFactor1{18, 27};
constexpr Range kOperation{28, 32};
constexpr Range kFactor2{33, 42};
constexpr Range kResult{43, 48};
constexpr Range kLength{49, 51};  // field length, right-justified
constexpr int kDecimals = 52;
constexpr int kHalfAdjust = 53;
constexpr Range kHigh{54, 55};  // resulting indicators
constexpr Range kLow{56, 57};
constexpr Range kEqual{58, 59};
constexpr Range kResulting{54, 59};
constexpr Range kComment{60, 74};
}  // namespace calc

namespace stmt {
constexpr int kMark = 5;  // "+": a statement line
constexpr int kFormType = 6;
constexpr int kComment = 7;    // "*": a comment line
constexpr Range kText{8, 74};  // free-form statement text
constexpr Range kProgramId{75, 80};
}  // namespace stmt

}  // namespace krv::analyser
