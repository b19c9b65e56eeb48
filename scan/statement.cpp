#include "scan/statement.h"

#include <string>

#include "scan/directives.h"
#include "scan/scanstate.h"

namespace krv::scan {

namespace {

bool tokenIs(const analyser::Token& t, std::string_view word) {
  return sameLeading(t.text(), word, 10);
}

// Reads record 0001 of the member named by the first word.
bool namesMember(ScanState& s, std::string_view firstWord) {
  std::string key(firstWord);
  key += "0001";
  std::string record;
  analyser::StmtLine aside = s.stmtLine;
  bool found = s.readMember(key, record);
  s.stmtLine = aside;
  return found;
}

}  // namespace

void statementStep(ScanState& s) {
  analyser::Analyser& a = s.analyser;
  analyser::Analysis& st = s.stmt;
  analyser::BuildResult& b = s.build;
  PassState& p = s.pass;
  p.directiveFound = false;
  b.condFlags = 0;
  std::string_view firstWord = st.slot(1).get(1, 8);

  // Block statements are phase two's: nothing is built for them here.
  if (st.blockVerb) return;
  bool fieldStatement = sameLeading(firstWord, "DS", 8) || sameLeading(firstWord, "DD", 8);
  if (!fieldStatement) {
    analyser::queueOperationPrelude(a);
    analyser::buildOperationLine(a, {.opStart = 1, .workIndicator = s.lines.workIndicator});

    if (s.stmtLine.get(1, 2) == "**") {  // only a data copy is recognised on a "**" line
      p.directiveFound = !b.opAttributes.isBlank() && b.opClass > 0 && tokenIs(st.slot(1), "COPY");
      return;
    }
    if (!b.opAttributes.isBlank()) {
      p.directiveFound = b.opClass > 0;
      return;
    }
    if (!st.commentText.isBlank() && Columns<8>(firstWord).isBlank()) {
      analyser::CalcLine& c = b.calcLine;
      c.clear();
      c.put(7, '*');
      c.set(9, 74, st.commentText.text());
      a.queue.queue(c);
      return;
    }
  }
  // The first word names a member: a macro call. DS and DD that name no
  // member are field statements.
  if (namesMember(s, firstWord)) {
    b.opClass = directive::kCall;
    p.directiveFound = true;
  } else if (fieldStatement) {
    b.opClass = directive::kField;
    p.directiveFound = true;
  } else {
    s.errors.record(16);
  }
}

}  // namespace krv::scan
