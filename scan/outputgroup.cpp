#include "scan/outputgroup.h"

#include "scan/scanstate.h"

namespace krv {

void takeGroupLine(ScanState&) {
  // Remembering the head and the field lines comes with the group work.
}

void expandPendingGroup(ScanState& s) {
  if (!s.groups.groupPending) return;
  s.groups.groupPending = false;
  // Writing the generated output lines comes with the group work.
}

}  // namespace krv
