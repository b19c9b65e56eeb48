#include "analyser/analyser.h"

#include <cstdio>
#include <cstdlib>

namespace krv {
namespace {

std::string trimmed(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

}  // namespace

void analyseStatement(Analyser& a, const StatementInput& in) {
  a.stmtLine = in.line;
  a.analyseMark = in.analyseMark;
  a.shortStart = in.shortStart;
  a.isContinuation = in.isContinuation;
  a.firstTokenOnly = in.firstTokenOnly;
  analyseStatement(a);
}

void Analyser::slotFault(int n) {
  std::fprintf(stderr, "internal error: token slot %d outside 1-%d\n", n, kSlots);
  std::abort();
}

std::string Analyser::dump() const {
  // Slots up to the last one that is used or counted, separated by "|".
  int last = tokenCount;
  for (int n = kSlots; n > last; --n)
    if (!slot(n).isBlank()) {
      last = n;
      break;
    }
  std::string out;
  for (int n = 1; n <= last; ++n) {
    if (n > 1) out += '|';
    out += trimmed(slot(n).text());
  }
  if (!out.empty()) out += ' ';
  out += "n=" + std::to_string(tokenCount);
  struct Named {
    const char* name;
    int value;
  };
  const Named positions[] = {{"IfOperand", pos.posIfOperand},
                             {"CondStart", pos.posCondStart},
                             {"Cond", pos.posCond},
                             {"To", pos.posTo},
                             {"From", pos.posFrom},
                             {"By", pos.posBy},
                             {"Rpg", pos.posRpg},
                             {"Using", pos.posUsing},
                             {"While", pos.posWhile},
                             {"Until", pos.posUntil},
                             {"Times", pos.posTimes},
                             {"Chain", pos.posChain},
                             {"Lokup", pos.posLokup},
                             {"Read", pos.posRead},
                             {"Testb", pos.posTestb},
                             {"Testz", pos.posTestz},
                             {"AndDo", pos.posAndDo},
                             {"And", pos.posAnd},
                             {"Or", pos.posOr},
                             {"Save", pos.posSave},
                             {"Prefix", pos.posPrefix},
                             {"Select", pos.posSelect},
                             {"First", pos.posFirst},
                             {"Dash", pos.posDash},
                             {"IndCond", pos.posIndCond},
                             {"Length", pos.posLength}};
  for (const Named& p : positions)
    if (p.value != 0) out += std::string(" ") + p.name + "=" + std::to_string(p.value);
  if (!verbInfo.isBlank()) out += " verb=" + std::string(verbInfo.text());
  if (blockVerb) out += " blockVerb";
  if (continuesNext) out += " continuesNext";
  if (opStart != 0) out += " opStart=" + std::to_string(opStart);
  if (!commentText.isBlank()) out += " comment=[" + trimmed(commentText.text()) + "]";
  if (!embeddedText.isBlank()) out += " embedded=[" + trimmed(embeddedText.text()) + "]";
  if (errors.errorSet)
    out += " error=" + digitField(static_cast<unsigned long>(errors.errorNumber), 2);
  return out;
}

}  // namespace krv
