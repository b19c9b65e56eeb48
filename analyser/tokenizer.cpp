// analyseStatement: cuts the free-form text of a statement record into at
// most 15 tokens, removes the clause keywords and records where they stood,
// rewrites the exit words, classifies the first token and finds the
// condition keyword.
#include <string_view>

#include "analyser/analyser.h"
#include "analyser/vocabulary.h"

namespace krv {
namespace {

constexpr int kLastTextColumn = 74;  // no token starts beyond this column
constexpr int kCommentBlanks = 10;   // this many blanks before a later token start a comment

// Per-call scratch of the token loop.
struct Scan {
  explicit Scan(Analyser& analyser) : a(analyser) {}
  Analyser& a;
  int slotCounter = 0;             // the slot the current token goes to
  int col = 8;                     // scan column in stmtLine
  int blanks = 0;                  // blanks skipped since the last token
  bool operationWordSeen = false;  // SETON, SETOF, EXCPT or SELECT: TO is kept
  bool andOrOnCalcLine = false;    // AND or OR seen on a line with C in column 6
  Token token;                     // the token being handled
};

// Tokens are compared on their first 8 characters, slots on all 10.
bool tokenIs(const Token& t, std::string_view word) {
  return sameLeading(t.text(), word, 8);
}
bool startsWith5(const Token& t, std::string_view word) {
  return sameLeading(t.text(), word, 5);
}
bool slotIs(const Token& t, std::string_view word) {
  return sameLeading(t.text(), word, 10);
}

// Copies stmtLine from column `from` through 80 into `dest`, left-justified,
// cut or blank-padded; nothing when `from` lies beyond column 80.
template <std::size_t M>
void copyTail(const StmtLine& line, int from, Columns<M>& dest) {
  dest.clear();
  if (from <= StmtLine::kSize) dest.set(1, Columns<M>::kSize, line.get(from, StmtLine::kSize));
}

Token scanLiteral(Scan& s) {
  Analyser& a = s.a;
  Columns<74> work;
  copyTail(a.stmtLine, s.col, work);
  // The closing quote must lie within the literal's first 10 columns; a
  // doubled quote stands for one quote inside the literal.
  int close = 0;
  for (int p = 2; p <= Token::kSize;) {
    if (work.at(p) != a.quoteChar) {
      ++p;
    } else if (work.at(p + 1) == a.quoteChar) {
      p += 2;
    } else {
      close = p;
      break;
    }
  }
  Token t;
  if (close == 0) {
    a.errors.record(3);
    return t;
  }
  s.col += close;
  t.set(1, Token::kSize, work.get(1, close));
  return t;
}

// Scans one token from s.col (which holds a character above the blank). A
// blank token means the scan ends: a comment, a literal error.
Token scanToken(Scan& s) {
  Analyser& a = s.a;
  const StmtLine& line = a.stmtLine;
  Token t;
  if (line.at(s.col) == '.') {
    // A period standing alone turns the rest of the line into the comment;
    // a period right before a word is dropped and keeps the word in the
    // statement, however many blanks stand before it.
    if (s.col == kLastTextColumn || isBlankChar(line.at(s.col + 1))) {
      copyTail(line, s.col + 1, a.commentText);
      return t;
    }
    ++s.col;
  } else if (s.blanks >= kCommentBlanks && s.slotCounter > 1) {
    copyTail(line, s.col, a.commentText);
    return t;
  }
  s.blanks = 0;
  if (line.at(s.col) == a.quoteChar) return scanLiteral(s);

  for (int length = 1; length <= Token::kSize; ++length) {
    t.put(length, line.at(s.col));
    ++s.col;
    if (s.col > kLastTextColumn || isBlankChar(line.at(s.col))) break;
    if (line.at(s.col) != '-') continue;
    std::string_view four = line.get(s.col, s.col + 3);
    if (four == "-ADD" || four == "-SUB") continue;  // Z-ADD, Z-SUB stay whole
    if (a.blockVerb && four == "-OFF") {
      // The indicator off: N in front, the ninth character gives way.
      a.pos.posIndCond = s.slotCounter;
      Token off;
      off.put(1, 'N');
      off.set(2, 9, t.get(1, 8));
      off.put(10, t.at(10));
      s.col += 4;
      return off;
    }
    if (a.blockVerb && four.substr(0, 3) == "-ON" && isBlankChar(four[3])) {
      a.pos.posIndCond = s.slotCounter;
      s.col += 3;
      break;
    }
    a.pos.posDash = s.slotCounter;
    ++s.col;
    break;
  }
  return t;
}

// A slot that can be a length/decimals/half-adjust token: H alone, or at
// most 6 characters of digits, periods (not first) and a final H. A blank
// slot qualifies too.
bool isLengthToken(const Token& t) {
  if (slotIs(t, "H")) return true;
  int n = 0;
  while (n < Token::kSize && !isBlankChar(t.at(n + 1))) ++n;
  if (n > 6) return false;
  for (int i = 1; i <= n; ++i) {
    char c = t.at(i);
    bool ok = (c >= '0' && c <= '9') || (c == '.' && i > 1) || (c == 'H' && i == n);
    if (!ok) return false;
  }
  return true;
}

int firstSet(std::initializer_list<int> positions) {
  for (int p : positions)
    if (p != 0) return p;
  return 0;
}

void endOfStatement(Scan& s) {
  Analyser& a = s.a;
  KeywordPositions& p = a.pos;
  int examined = a.tokenCount;
  if (p.posUsing != 0)
    examined = p.posUsing + 1;
  else if (p.posDash != 0 && p.posDash == p.posCond)
    examined = p.posDash - 1;
  // The slot after a USING operand in the last slot does not exist: no
  // length token then.
  if (examined > 2 && examined <= Analyser::kSlots && isLengthToken(a.slot(examined)))
    p.posLength = examined;

  if (!a.blockVerb) return;
  if (p.posIndCond != 0 || p.posFirst != 0) return;
  int start = a.isContinuation ? 1 : firstSet({p.posIfOperand, p.posWhile, p.posUntil});
  a.opStart = start;
  if (start == 0) return;
  int end = 0;
  if (p.posFrom > start) end = p.posFrom;
  if (p.posTimes > start) end = p.posTimes;
  if (end == 0) end = firstSet({p.posAndDo, p.posAnd, p.posOr});
  if (end == 0) end = a.tokenCount + 1;
  if (end - start <= 1) p.posIndCond = start;
}

struct ExitWord {
  std::string_view word;
  std::string_view label;
};
constexpr ExitWord kExitWords[] = {{"EXITSR", "&ENDSR"},   {"NEXTDO", "&NXTDO"},
                                   {"NEXTLOOP", "&NXTLP"}, {"EXITDO", "&ENDDO"},
                                   {"EXITLOOP", "&ENDLP"}, {"EXITALL", "&END"}};

// The keyword step for s.token (blank at the end of the statement). False
// when the statement must end at once (error 02).
bool noteKeywords(Scan& s) {
  Analyser& a = s.a;
  KeywordPositions& p = a.pos;
  Token& tok = s.token;
  int slot = s.slotCounter;
  if (p.posCond <= p.posCondStart) p.posCond = 0;
  if (tok.isBlank()) {
    endOfStatement(s);
    return true;
  }
  if (p.posDash == slot) {
    if (tokenIs(tok, "PREFIX"))
      p.posPrefix = slot;
    else if (tokenIs(tok, "SELECT")) {
      if (slot > 1) p.posSelect = slot;
    } else if (tokenIs(tok, "FIRST"))
      p.posFirst = slot;
    return true;
  }
  bool calc = a.stmtLine.at(6) == 'C';
  if (tokenIs(tok, "IF") || tokenIs(tok, "ELSEIF") || tokenIs(tok, "EXITIF")) {
    p.posIfOperand = p.posCondStart = slot + 1;
  } else if (tokenIs(tok, "TO")) {
    p.posTo = slot;
  } else if (tokenIs(tok, "SAVE") && slotIs(a.slot(2), "BEGSR")) {
    p.posSave = slot;
  } else if (tokenIs(tok, "USING")) {
    p.posUsing = slot;
  } else if (tokenIs(tok, "WHILE")) {
    p.posWhile = p.posCondStart = slot;
  } else if (tokenIs(tok, "UNTIL")) {
    p.posUntil = p.posCondStart = slot;
  } else if ((tokenIs(tok, "TIME") || tokenIs(tok, "TIMES")) && slotIs(a.slot(1), "DO")) {
    p.posTimes = slot - 1;
  } else if (tokenIs(tok, "FROM")) {
    p.posFrom = slot;
  } else if (tokenIs(tok, "BY")) {
    p.posBy = slot;
  } else if (tokenIs(tok, "RPG")) {
    p.posRpg = slot;
  } else if (tokenIs(tok, "CHAIN")) {
    p.posChain = slot;
    p.posCondStart = slot + 1;
  } else if (tokenIs(tok, "LOKUP")) {
    p.posLokup = slot;
    p.posCondStart = slot + 1;
  } else if (tokenIs(tok, "READ")) {
    p.posRead = slot;
    p.posCondStart = slot + 1;
  } else if (tokenIs(tok, "TESTB")) {
    p.posTestb = slot;
    p.posCondStart = slot + 2;
  } else if (tokenIs(tok, "TESTZ")) {
    p.posTestz = slot;
    p.posCondStart = slot + 1;
  } else if (tokenIs(tok, "ANDDO")) {
    p.posAndDo = slot;
  } else if (tokenIs(tok, "AND") && calc) {
    p.posAnd = slot;
  } else if (tokenIs(tok, "OR") && calc) {
    p.posOr = slot;
  } else {
    for (const ExitWord& e : kExitWords) {
      if (!tokenIs(tok, e.word)) continue;
      // GOTO and its label take two slots; an exit word in the last slot
      // has no room for the label, like any statement of 16 slots.
      if (slot >= Analyser::kSlots) {
        a.errors.record(2);
        return false;
      }
      a.slot(slot).set(1, Token::kSize, "GOTO");
      ++s.slotCounter;
      tok.set(1, Token::kSize, e.label);
      break;
    }
  }
  return true;
}

// Drop rules: clause keywords that leave the token list.
bool isRemoved(const Scan& s) {
  const KeywordPositions& p = s.a.pos;
  const Token& t = s.token;
  int slot = s.slotCounter;
  return (tokenIs(t, "TO") && !s.operationWordSeen) || tokenIs(t, "FROM") || tokenIs(t, "BY") ||
         tokenIs(t, "OR") || tokenIs(t, "AND") || tokenIs(t, "RPG") || tokenIs(t, "=") ||
         startsWith5(t, "USING") || startsWith5(t, "WHILE") || startsWith5(t, "UNTIL") ||
         startsWith5(t, "TIMES") || (startsWith5(t, "FIRST") && p.posFirst == slot) ||
         (tokenIs(t, "SELECT") && p.posSelect == slot) ||
         (tokenIs(t, "PREFIX") && p.posPrefix == slot) || (tokenIs(t, "SAVE") && p.posSave == slot);
}

void endProcessing(Scan& s, bool keepToken) {
  Analyser& a = s.a;
  if (!keepToken) s.token.clear();
  noteKeywords(s);
  if (a.blockVerb) a.continuesNext = a.pos.posOr != 0 || a.pos.posAnd != 0;
  a.calcLine.clear();
}

}  // namespace

void analyseStatement(Analyser& a) {
  for (Token& t : a.tokens) t.clear();
  a.commentText.clear();
  a.embeddedText.clear();
  a.pos = KeywordPositions{};
  a.tokenCount = 0;
  Scan s(a);
  s.col = a.shortStart ? 3 : 8;
  a.blockVerb = false;
  if (a.isContinuation) {
    a.blockVerb = true;
    a.pos.posCondStart = 1;
  }
  KeywordPositions& p = a.pos;

  bool newSlot = true;
  for (;;) {
    if (newSlot) {
      s.token.clear();
      ++s.slotCounter;
      if (s.slotCounter > Analyser::kSlots) {
        a.errors.record(2);
        return;
      }
      if (!a.analyseMark) return;
    }
    newSlot = true;

    while (s.col <= kLastTextColumn && isBlankChar(a.stmtLine.at(s.col))) {
      ++s.col;
      ++s.blanks;
    }
    if (s.col > kLastTextColumn) break;
    int start = s.col;
    s.token = scanToken(s);
    if (s.token.isBlank()) break;

    // ELSE or LOOP followed by more text: the rest is a statement of its own.
    if (a.blockVerb && s.slotCounter >= 2 &&
        (slotIs(a.slot(1), "ELSE") || slotIs(a.slot(1), "LOOP"))) {
      p.posAndDo = 2;
      a.stmtLine.blank(75, 80);
      copyTail(a.stmtLine, start, a.embeddedText);
      break;
    }

    if (!noteKeywords(s)) return;

    const Token& tok = s.token;
    if (!s.operationWordSeen &&
        (startsWith5(tok, "SETON") || startsWith5(tok, "SETOF") || startsWith5(tok, "EXCPT") ||
         (tokenIs(tok, "SELECT") && p.posSelect != s.slotCounter)))
      s.operationWordSeen = true;
    if (a.stmtLine.at(6) == 'C' && !s.andOrOnCalcLine &&
        (tokenIs(tok, "OR") || tokenIs(tok, "AND")))
      s.andOrOnCalcLine = true;

    if (isRemoved(s)) {
      newSlot = false;
      continue;
    }

    if (startsWith5(tok, "ANDDO")) {
      a.stmtLine.blank(75, 80);
      copyTail(a.stmtLine, s.col, a.embeddedText);
      break;
    }

    if (s.andOrOnCalcLine) {
      a.errors.record(1);
      return;
    }

    if (!slotIs(tok, ",")) a.slot(s.slotCounter) = tok;
    a.tokenCount = s.slotCounter;

    if (a.firstTokenOnly) {
      endProcessing(s, true);
      return;
    }

    if (s.slotCounter == 1) {
      if (!a.blockVerb) {
        Lookup<6> verb = LOOKID(tok.text());
        a.blockVerb = verb.found;
        a.verbInfo.set(1, 5, verb.result.get(1, 5));
      }
      continue;
    }

    // The condition keyword: the first word after the condition start that
    // is a keyword of any run.
    int slot = s.slotCounter;
    if (p.posCond != 0 || p.posUsing == slot || slot <= p.posCondStart) continue;
    if (p.posDash == slot || (p.posLokup != 0 && p.posUsing == 0) || a.blockVerb) {
      if (LOOKCN("XX", tok.text()).found) p.posCond = slot;
    }
  }
  endProcessing(s, false);
}

}  // namespace krv
