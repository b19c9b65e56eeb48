// The directives phase one carries out itself: LEVEL, BEGSR with SAVE,
// ENDSR, the field statements DS and DD, and MEND; and the hand-over of
// MACRO, COPY and macro calls to the member work.
#pragma once

#include <array>

#include "analyser/analyser.h"
#include "recfile/columns.h"

namespace krv::scan {

struct ScanState;

// Directive classes (digits 1-2 of the operation's attributes, or set by the
// statement step).
namespace directive {
constexpr int kEndsr = 5;   // ENDSR, or label ENDSR
constexpr int kLevel = 6;   // LEVEL [level] [USING ind]
constexpr int kCall = 7;    // COPY, data copy, or a statement naming a member
constexpr int kMend = 9;    // MEND
constexpr int kField = 10;  // DS or DD naming no member
constexpr int kBegsr = 11;  // name BEGSR [SAVE i1 ... i8]
constexpr int kMacro = 15;  // name MACRO ...
}  // namespace directive

struct DirectiveState {
  static constexpr int kSavedMax = 8;
  std::array<Columns<2>, kSavedMax> savedInds;  // indicators saved by the latest BEGSR with
                                                // SAVE; a blank entry ends the list
  Columns<6> saveField;  // the field holding them as bits: the subroutine name with X
  // A token taken as a number: the result of the last conversion for each
  // token number (10 characters), used again when a token is no number.
  std::array<Columns<10>, analyser::Analyser::kSlots + 1> lastNumber;
};

// Carries out the directive that the statement step found (opClass); sets
// stmtLine aside at its start and puts it back at its end.
void dispatchDirective(ScanState& s);

// The directives one by one, for the dispatch and for tests.
void levelDirective(ScanState& s);
void begsrDirective(ScanState& s);
void endsrDirective(ScanState& s);
void fieldDirective(ScanState& s);
void mendDirective(ScanState& s);

// Empties the saved indicators (every ENDSR line does).
void clearSavedIndicators(DirectiveState& d);

// A token taken as a number, as the field statements read lengths and
// positions: when it starts with a digit, its first nine characters without
// leading zeros, right-aligned ("0" when nothing is left), of which the last
// four are used; otherwise the last conversion for the same token number.
Columns<4> tokenAsNumber(DirectiveState& d, int slotNumber, const analyser::Token& token);

}  // namespace krv::scan
