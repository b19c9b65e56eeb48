// Condition translation: the condition of a structured statement record
// becomes RPG II lines that leave its outcome in an indicator, and the two
// conditioning texts under which a GOTO is taken when it holds or fails.
// Conditions tested elsewhere than where they are written (UNTIL, the
// branch table of a SELECT) are stored in condLineTable instead.
#include "logic/conditions.h"

#include <vector>

#include "analyser/vocabulary.h"
#include "logic/blocks.h"

namespace krv::logic {
namespace {

constexpr int kLokupKeywordSlot = 13;  // scratch slot for the EQ a LOKUP implies

enum class Form {
  kNone,
  kIndicator,
  kFirstIndicator,
  kFirstBit,
  kRead,
  kLokup,
  kTestb,
  kTestz,
  kChain,
  kCompare
};

Form chooseForm(const LogicPass& p) {
  const analyser::Analysis& st = p.stmt;
  const analyser::KeywordPositions& k = st.pos;
  if (k.posIndCond != 0) return Form::kIndicator;
  if (k.posFirst != 0) {
    const analyser::Token& t = st.slotOrBlank(k.posFirst);
    bool twoCharacters = !isBlankChar(t.at(1)) && !isBlankChar(t.at(2)) && isBlankChar(t.at(3));
    return twoCharacters ? Form::kFirstIndicator : Form::kFirstBit;
  }
  if (k.posRead != 0) return Form::kRead;
  if (k.posLokup != 0) return Form::kLokup;
  if (k.posTestb != 0) return Form::kTestb;
  if (k.posTestz != 0) return Form::kTestz;
  if (k.posChain != 0) return Form::kChain;
  if (k.posCond != 0 || (p.driver.verbCode.text() == "SL" && k.posTo != 0)) return Form::kCompare;
  return Form::kNone;
}

// "01+N02" as conditioning columns: up to three entries of "N" or blank and
// two characters.
Columns<9> indicatorText(const analyser::Token& token) {
  Columns<9> text;
  std::string_view t = token.trimmed();
  int entry = 0;
  std::size_t i = 0;
  while (i < t.size() && entry < 3) {
    std::size_t end = t.find('+', i);
    if (end == std::string_view::npos) end = t.size();
    std::string_view piece = t.substr(i, end - i);
    int col = 1 + 3 * entry;
    if (piece.size() == 3 && piece[0] == 'N') {
      text.put(col, 'N');
      piece.remove_prefix(1);
    }
    text.set(col + 1, col + 2, piece.substr(0, 2));
    ++entry;
    i = end + 1;
  }
  return text;
}

Columns<9> toggled(Columns<9> text) {
  text.put(1, text.at(1) == 'N' ? ' ' : 'N');
  return text;
}

// The indicator a keyword written with a dash names, else the work indicator.
Columns<2> keywordIndicator(const LogicPass& p) {
  const analyser::Analysis& st = p.stmt;
  const analyser::KeywordPositions& k = st.pos;
  if (k.posDash != 0 && k.posDash == k.posCond && k.posCond < analyser::Analyser::kSlots)
    return Columns<2>(st.slot(k.posCond + 1).get(1, 2));
  return p.blocks.workIndicator;
}

// FIRST's operation waits for the statement's last record; there it becomes
// due in the branch, and the branch's next emit queues it.
void placeFirstOperation(LogicPass& p) {
  if (p.stmt.continuesNext || p.cond.firstOperation.isBlank()) return;
  p.cond.firstMark = p.cond.firstOperation;
  p.cond.firstOperation.clear();
  p.driver.firstEmitDone = false;
}

// Builds one operation line from a token list made here. It is built by an
// analyser of its own (made from the statement's, sharing its error slot,
// line queue and build results), so the statement's tokens and keyword
// positions stay as the analysis left them while the line, the attributes
// and the conditioning texts go to the pass's BuildResult as for any build.
// The made-up line carries no comment, and the statement's comment goes
// with none of its lines.
void buildFrom(LogicPass& p, std::initializer_list<std::string_view> words, int condSlot) {
  analyser::Analysis madeUp;
  analyser::Analyser made(p.analyser, madeUp);
  int n = 1;
  for (std::string_view w : words) madeUp.slot(n++) = analyser::Token(w);
  madeUp.pos.posCond = condSlot;
  analyser::buildOperationLine(made, operationAt(p, 1));
  p.stmt.commentText.clear();
}

// A record that continues a condition of tests is made only when the
// records before leave the answer open (after AND when it is so far true,
// after OR when it is so far false); otherwise its indicator keeps what the
// record before left there. That is right as long as both records read the
// indicator the same way round. When this record holds with its indicator
// off and the one before with it on (NEOF, CHAIN F, LOKUP NF, TESTB NON
// after a comparison), or the other way (other than a comparison, which is
// turned round to fit), the kept indicator would be read the wrong way;
// and a READ's SETOF would turn off the indicator its READ is conditioned
// by. Such a record is guarded by the second work indicator: set on when
// the record is skipped, it conditions the record's lines off, and after
// them it puts the answer already known into the indicator the way this
// record reads it.
struct Guard {
  bool needed = false;
  bool afterAnd = false;
  bool previousOn = false;  // the record before holds when its indicator is on
  Columns<9> run;           // conditioning under which this record is made
};

void guardContinuation(LogicPass& p, const Guard& g, bool read, int firstQueued) {
  analyser::LineQueue& q = p.queue;
  bool on = p.build.trueCondText.at(1) != 'N';
  Columns<2> scratch = p.blocks.workIndicator2;
  int produced = q.queuedSince(firstQueued);
  // A READ made under its own indicator off is safe from its SETOF.
  bool readAtRisk = read && g.run.at(1) != 'N';
  if ((on == g.previousOn && !readAtRisk) || scratch.isBlank() || produced <= 0 ||
      g.run.isBlank(2, 3))
    return;
  std::vector<analyser::CalcLine> lines;
  for (int i = 1; i <= produced; ++i) lines.push_back(q.sinceMark(firstQueued, i));
  q.rollBack(firstQueued);

  analyser::CalcLine reset;
  reset.set(analyser::calc::kOperation, "SETOF");
  reset.set(analyser::calc::kHigh, scratch.text());
  reset.set(analyser::calc::kComment, lines.front().get(analyser::calc::kComment));
  lines.front().blank(analyser::calc::kComment);
  q.queue(reset);
  analyser::CalcLine skipped;
  skipped.set(analyser::calc::kIndicators, toggled(g.run).text());
  skipped.set(analyser::calc::kOperation, "SETON");
  skipped.set(analyser::calc::kHigh, scratch.text());
  q.queue(skipped);
  for (analyser::CalcLine& l : lines) {
    l.set(analyser::calc::kIndicators, joinText("N", scratch.text()));
    q.queue(l);
  }
  // Skipped after AND the answer is false, after OR true.
  bool answer = !g.afterAnd;
  analyser::CalcLine known;
  known.set(analyser::calc::kIndicators, joinText(" ", scratch.text()));
  known.set(analyser::calc::kOperation, answer == on ? "SETON" : "SETOF");
  known.set(analyser::calc::kHigh, p.build.trueCondText.get(2, 3));
  q.queue(known);
}

int conditionStart(const LogicPass& p) {
  const analyser::KeywordPositions& k = p.stmt.pos;
  if (p.driver.isContinuation) return 1;
  if (k.posIfOperand != 0) return k.posIfOperand;
  if (k.posWhile != 0) return k.posWhile;
  if (k.posUntil != 0) return k.posUntil;
  return 2;
}

// --- one translation per condition form; each queues the condition's
// lines and sets its conditioning texts. False when an error ends the
// translation at once.

void indicatorCondition(LogicPass& p, analyser::CalcLine& line) {
  analyser::Analysis& st = p.stmt;
  const analyser::KeywordPositions& k = st.pos;
  Columns<9> text = indicatorText(st.slot(k.posIndCond));
  p.build.trueCondText = text;
  p.build.falseCondText = toggled(text);
  if (!text.isBlank(4, 9)) p.cond.compound = true;
  if (k.posAnd != 0) p.build.condFlags |= analyser::condflag::kAndFollows;
  line.set(analyser::calc::kIndicators, text.text());
  p.queue.queue(line);
  p.build.indicatorPlaced = true;
}

// FIRST-nn: true while the indicator is still off; the branch sets it on.
void firstIndicatorForm(LogicPass& p, analyser::CalcLine& line) {
  analyser::Analysis& st = p.stmt;
  const analyser::KeywordPositions& k = st.pos;
  if (p.driver.isContinuation) p.errors.record(47);
  if (st.continuesNext) p.errors.record(48);
  std::string_view indicator = st.slot(k.posFirst).get(1, 2);
  p.build.trueCondText = Columns<9>(joinText("N", indicator));
  p.build.falseCondText = toggled(p.build.trueCondText);
  if (k.posAnd != 0) p.build.condFlags |= analyser::condflag::kAndFollows;
  line.set(analyser::calc::kIndicators, p.build.trueCondText.text());
  p.queue.queue(line);
  p.build.indicatorPlaced = true;
  p.cond.firstOperation = Columns<80>(joinText("SETON ", indicator));
}

// FIRST-n or FIRST-CYCLE: a bit of the field #FIRST, tested and then flipped.
bool firstBitForm(LogicPass& p) {
  analyser::Analysis& st = p.stmt;
  const analyser::KeywordPositions& k = st.pos;
  if (p.driver.isContinuation) p.errors.record(47);
  const analyser::Token& t = st.slot(k.posFirst);
  bool cycle = sameLeading(t.text(), "CYCLE", 10);
  char bit = cycle ? '0' : t.at(1);
  bool oneDigit = isBlankChar(t.at(2)) && bit >= '0' && bit <= '7';
  if (!cycle && !oneDigit) {
    p.errors.record(49);
    return false;
  }
  // A blank field starts with bit 2 on: that bit is tested ON and cleared.
  std::string literal = std::string("'") + bit + "'";
  bool bitTwo = bit == '2';
  buildFrom(p, {"TESTB", literal, "#FIRST", bitTwo ? "ON" : "OFF"}, 4);
  if (k.posAnd != 0) p.build.condFlags |= analyser::condflag::kAndFollows;
  std::string operation = std::string(bitTwo ? "BITOF " : "BITON ") + literal + " #FIRST 1";
  p.cond.firstOperation = Columns<80>(operation);
  return true;
}

// READ file EOF / NEOF: the indicator is cleared first, then the READ.
bool readForm(LogicPass& p, analyser::CalcLine& line) {
  analyser::Analyser& a = p.analyser;
  analyser::Analysis& st = p.stmt;
  const analyser::KeywordPositions& k = st.pos;
  std::string_view keyword = st.slotOrBlank(k.posCond).get(1, 5);
  if (keyword != "EOF  " && keyword != "NEOF ") {
    p.errors.record(45);
    return false;
  }
  line.set(analyser::calc::kOperation, "SETOF");
  line.set(analyser::calc::kHigh, keywordIndicator(p).text());
  p.queue.queue(line);
  analyser::buildOperationLine(a, operationAt(p, k.posRead));
  return true;
}

// LOKUP: EQ when no keyword is given; USING after it names the index, which
// starts at 1 and goes into factor 2 as array,index.
void lokupForm(LogicPass& p, analyser::CalcLine& line, int firstQueued) {
  analyser::Analyser& a = p.analyser;
  analyser::Analysis& st = p.stmt;
  analyser::KeywordPositions& k = st.pos;
  if (k.posCond == 0) {
    st.slot(kLokupKeywordSlot) = analyser::Token("EQ");
    k.posCond = kLokupKeywordSlot;
  }
  // The USING after LOKUP names its index; one before it belongs to the
  // statement (the counter of a DO).
  bool indexed = k.posUsing > k.posLokup;
  if (indexed) {
    line.set(28, 33, "Z-ADD1");
    line.set(analyser::calc::kResult, st.slotOrBlank(k.posUsing).get(1, 6));
    p.queue.queue(line);
  }
  analyser::buildOperationLine(a, operationAt(p, k.posLokup - 1));
  if (indexed && p.queue.queuedSince(firstQueued) > 0) {
    analyser::CalcLine& built = p.queue.sinceMark(firstQueued, p.queue.queuedSince(firstQueued));
    std::string arrayIndex(st.slotOrBlank(k.posLokup + 1).trimmed());
    arrayIndex += ',';
    arrayIndex += st.slotOrBlank(k.posUsing).trimmed();
    built.set(analyser::calc::kFactor2, arrayIndex);
  }
}

// TESTB, TESTZ, CHAIN and relations: the operation from its first slot.
void operationForm(LogicPass& p, int opStart) {
  analyser::buildOperationLine(p.analyser, operationAt(p, opStart));
}

bool translateForm(LogicPass& p, Form form, analyser::CalcLine& line, int firstQueued) {
  const analyser::KeywordPositions& k = p.stmt.pos;
  switch (form) {
    case Form::kNone:
      p.errors.record(46);
      return false;
    case Form::kIndicator:
      indicatorCondition(p, line);
      return true;
    case Form::kFirstIndicator:
      firstIndicatorForm(p, line);
      return true;
    case Form::kFirstBit:
      return firstBitForm(p);
    case Form::kRead:
      return readForm(p, line);
    case Form::kLokup:
      lokupForm(p, line, firstQueued);
      return true;
    case Form::kTestb:
      operationForm(p, k.posTestb);
      return true;
    case Form::kTestz:
      operationForm(p, k.posTestz);
      return true;
    case Form::kChain:
      operationForm(p, k.posChain - 1);
      return true;
    case Form::kCompare:
      operationForm(p, conditionStart(p));
      return true;
  }
  return true;
}

}  // namespace

bool conditionIsIndicator(const LogicPass& p) {
  return p.cond.indicator;
}

void translateCondition(LogicPass& p, std::string_view comment) {
  analyser::Analysis& st = p.stmt;
  analyser::CalcLine& line = p.build.calcLine;
  CondMode mode = p.cond.mode;
  p.cond.mode = CondMode::kQueue;
  int firstQueued = p.queue.mark();
  bool continuation = p.driver.isContinuation;
  std::uint8_t previous = p.build.condFlags;

  Form form = chooseForm(p);
  bool indicatorForm = form == Form::kIndicator || form == Form::kFirstIndicator;

  line.clear();
  line.set(analyser::calc::kComment, comment);
  Guard guard;
  if (continuation) {
    bool previousIndicator = (previous & cond::kIndicator) != 0;
    bool previousAnd = (previous & analyser::condflag::kAndFollows) != 0;
    if (form != Form::kNone && previousIndicator != indicatorForm) p.errors.record(51);
    if (previousIndicator) {
      line.set(7, 8, previousAnd ? "AN" : "OR");
    } else {
      line.set(analyser::calc::kIndicators,
               previousAnd ? p.build.trueCondText.text() : p.build.falseCondText.text());
      guard = {true, previousAnd, p.build.trueCondText.at(1) != 'N', Columns<9>(line.get(9, 17))};
    }
    line.set(analyser::calc::kComment, previousAnd ? "AND" : "OR");
  }
  p.build.condFlags &=
      static_cast<std::uint8_t>(~(analyser::condflag::kAndFollows | cond::kIndicator));
  if (indicatorForm) p.build.condFlags |= cond::kIndicator;
  p.cond.indicator = indicatorForm;
  p.cond.compound = continuation;

  if (!translateForm(p, form, line, firstQueued)) return;
  // In select mode the SELECT reports a missing operation itself (31).
  if (!indicatorForm && p.build.opAttributes.isBlank() && mode != CondMode::kSelect)
    p.errors.record(50);
  if (guard.needed && !indicatorForm) {
    guardContinuation(p, guard, form == Form::kRead, firstQueued);
    // The guard's lines are written at once, so that the branch lines after
    // them find room in the queue.
    if (mode == CondMode::kQueue && !p.errors.errorSet) p.queue.flush(p.build.calcLine);
  }
  placeFirstOperation(p);

  int produced = p.queue.queuedSince(firstQueued);
  if (mode == CondMode::kStore) {
    BlockState& b = p.blocks;
    for (int i = 1; i <= produced; ++i) {
      if (b.nextCondLine < 1) {
        p.errors.record(62);
        b.nextCondLine = 1;
      }
      if (b.nextCondLine > BlockState::kCondLines) {
        p.errors.record(61);
        break;
      }
      analyser::CalcLine stored = p.queue.sinceMark(firstQueued, i);
      unsigned char flag = 0;
      if (i < produced || st.continuesNext) flag |= stored::kContinues;
      if (p.cond.compound) flag |= stored::kCompound;
      if (indicatorForm) flag |= stored::kIndicator;
      stored.put(6, static_cast<char>(flag));
      stored.set(analyser::calc::kComment, p.build.trueCondText.text());
      b.condLineTable[static_cast<std::size_t>(b.nextCondLine)] = stored;
      ++b.nextCondLine;
    }
    p.queue.rollBack(firstQueued);
  } else if (mode == CondMode::kSelect) {
    p.queue.rollBack(firstQueued);
  }
}

bool reemitCondition(LogicPass& p, int first, int overrunError) {
  BlockState& b = p.blocks;
  int n = first;
  for (;;) {
    if (n < 1 || n >= b.nextCondLine) {
      p.errors.record(overrunError);
      return false;
    }
    analyser::CalcLine line = b.condLineTable[static_cast<std::size_t>(n)];
    auto flag = static_cast<unsigned char>(line.at(6));
    p.build.trueCondText = Columns<9>(line.get(60, 68));
    p.build.falseCondText = toggled(p.build.trueCondText);
    line.put(6, 'C');
    line.blank(analyser::calc::kComment);
    makeQueueRoom(p);
    // The line stays the work line, so a compound GOTO after it copies the
    // columns of this condition and not those of an earlier one.
    p.build.calcLine = line;
    p.queue.queue(p.build.calcLine);
    if ((flag & stored::kContinues) == 0) {
      p.cond.compound = (flag & stored::kCompound) != 0;
      p.cond.indicator = (flag & stored::kIndicator) != 0;
      if (p.cond.indicator) takeBack(p);
      return true;
    }
    ++n;
  }
}

void makeQueueRoom(LogicPass& p) {
  if (p.queue.count() >= analyser::LineQueue::kSize - 3 && !p.errors.errorSet)
    p.queue.flush(p.build.calcLine);
}

}  // namespace krv::logic
