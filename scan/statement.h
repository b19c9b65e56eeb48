// The statement step: after the analyser has cut a statement line into
// tokens, decide what the statement is. A block statement is only
// recognised (phase two translates it); an operation is built into
// fixed-column lines, READ with EOF-nn and LOKUP with USING getting an extra
// line first; a directive is left for the dispatch; a line holding only a
// comment becomes a calculation comment line; any other first word must
// name a member, or the line is in error (16).
#pragma once

namespace krv::scan {

struct ScanState;

// Sets directiveFound (with opClass), may queue lines or record error 16.
void statementStep(ScanState& s);

}  // namespace krv::scan
