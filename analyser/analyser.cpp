/*
 * Renders an analyser's current results as one line of text and stops the program when a slot
 * number is out of range. The dump reads the Analysis and the error slot through the analyser's
 * references, so it shows whatever the last analysis and later rewriting steps left there. Its
 * slot reads go through the checked accessor, which ends in the fault routine here.
 */
#include "analyser/analyser.h"

#include <cstdio>
#include <cstdlib>

namespace krv::analyser {
namespace {

std::string trimmed(std::string_view text) {
  // Only trailing blanks are cut; leading and inner ones stay, and an all-blank text gives an
  // empty string.
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

}  // namespace

void Analysis::slotFault(int n) {
  std::fprintf(stderr, "internal error: token slot %d outside 1-%d\n", n, kSlots);
  std::abort();
}

std::string Analyser::dump() const {
  const Analysis& r = out;
  // Slots up to the last one that is used or counted, separated by "|".
  int last = r.tokenCount;
  // Searches down from slot 15 and stops at tokenCount, so a slot filled beyond the count still
  // shows. With tokenCount 3 and a relation word in scratch slot 14, fourteen fields are printed.
  for (int n = kSlots; n > last; --n)
    if (!r.slot(n).isBlank()) {
      last = n;
      break;
    }
  std::string text;
  for (int n = 1; n <= last; ++n) {
    // The separator depends on the slot number, not on the text, so a blank slot between A and B
    // shows as "A||B" and positions can be counted.
    if (n > 1) text += '|';
    text += trimmed(r.slot(n).text());
  }
  if (!text.empty()) text += ' ';
  text += "n=" + std::to_string(r.tokenCount);
  struct Named {
    const char* name;
    int value;
  };
  const Named positions[] = {{"IfOperand", r.pos.posIfOperand},
                             {"CondStart", r.pos.posCondStart},
                             {"Cond", r.pos.posCond},
                             {"To", r.pos.posTo},
                             {"From", r.pos.posFrom},
                             {"By", r.pos.posBy},
                             {"Rpg", r.pos.posRpg},
                             {"Using", r.pos.posUsing},
                             {"While", r.pos.posWhile},
                             {"Until", r.pos.posUntil},
                             {"Times", r.pos.posTimes},
                             {"Chain", r.pos.posChain},
                             {"Lokup", r.pos.posLokup},
                             {"Read", r.pos.posRead},
                             {"Testb", r.pos.posTestb},
                             {"Testz", r.pos.posTestz},
                             {"AndDo", r.pos.posAndDo},
                             {"And", r.pos.posAnd},
                             {"Or", r.pos.posOr},
                             {"Save", r.pos.posSave},
                             {"Prefix", r.pos.posPrefix},
                             {"Select", r.pos.posSelect},
                             {"First", r.pos.posFirst},
                             {"Dash", r.pos.posDash},
                             {"IndCond", r.pos.posIndCond},
                             {"Length", r.pos.posLength}};
  for (const Named& p : positions)
    if (p.value != 0) text += std::string(" ") + p.name + "=" + std::to_string(p.value);
  // Left untrimmed, unlike the tokens, because each column of verbInfo has its own meaning.
  if (!r.verbInfo.isBlank()) text += " verb=" + std::string(r.verbInfo.text());
  if (r.blockVerb) text += " blockVerb";
  if (r.continuesNext) text += " continuesNext";
  if (r.opStart != 0) text += " opStart=" + std::to_string(r.opStart);
  if (!r.commentText.isBlank()) text += " comment=[" + trimmed(r.commentText.text()) + "]";
  if (!r.embeddedText.isBlank()) text += " embedded=[" + trimmed(r.embeddedText.text()) + "]";
  if (errors.errorSet)
    text += " error=" + digitField(static_cast<unsigned long>(errors.errorNumber), 2);
  return text;
}

}  // namespace krv::analyser
