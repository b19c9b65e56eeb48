#include "scan/members.h"

#include "scan/outputgroup.h"
#include "scan/scanstate.h"

namespace krv {

void startDefinition(ScanState&) {
  // Definition mode (storing the MACRO line and its body in MACROS) comes
  // with the member work.
}

void applyPrototypeDefaults(ScanState&) {
  // Only reached inside an expansion, which comes with the member work.
}

void storeDefinitionLine(ScanState&) {
  // Only reached in definition mode, which comes with the member work.
}

void setUpCall(ScanState& s) {
  StmtLine& line = s.analyser.stmtLine;
  bool dataLine = line.get(1, 2) == "**";
  if (!s.pass.expanding) expandPendingGroup(s);
  // A top-level call stays in the output as a comment; a call inside a
  // member and a data copy leave no line of their own.
  if (!s.pass.expanding && !dataLine) {
    line.put(5, ' ');
    line.put(7, '*');
    s.writeSource(line);
  }
  // Reading the member's lines and expanding them in place of the call
  // comes with the member work.
}

int runExpansionLoop(ScanState& s) {
  s.pass.expanding = false;
  s.members.prefixChar = ' ';
  return 0;
}

}  // namespace krv
