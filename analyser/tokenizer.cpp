// analyseStatement: cuts the free-form text of a statement record into at
// most 15 tokens, removes the clause keywords and records where they stood,
// rewrites the exit words, classifies the first token and finds the
// condition keyword.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "analyser/analyser.h"
#include "analyser/keyword.h"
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

// Tokens are compared on their first 8 characters (or 5), slots on all 10.
struct TokenKey {
  explicit TokenKey(const Token& t) : first8(head8(t.data())), first5(head5(t.data())) {}
  PackedWord first8;  // the characters the keyword compares see
  PackedWord first5;
};
bool slotIs(const Token& t, PackedWord word8) {
  return head8(t.data()) == word8 && t.at(9) == ' ' && t.at(10) == ' ';
}

// Copies stmtLine from column `from` through 80 into `dest`, left-justified,
// cut or blank-padded; nothing when `from` lies beyond column 80.
template <std::size_t M>
void copyTail(const StmtLine& line, int from, Columns<M>& dest) {
  dest.clear();
  if (from <= StmtLine::kSize) dest.set(1, Columns<M>::kSize, line.get(from, StmtLine::kSize));
}

// True when none of 8 bytes lies above the blank.
bool allBlank8(const char* p) {
  constexpr PackedWord low7 = 0x7F7F7F7F7F7F7F7Full, lift = 0x5F5F5F5F5F5F5F5Full,
                       high = 0x8080808080808080ull;
  PackedWord x = head8(p);
  return ((((x & low7) + lift) | x) & high) == 0;
}

// Advances s.col past blanks (and characters below the blank), counting
// them; eight at a time while a whole group is blank.
void skipBlanks(Scan& s) {
  const StmtLine& line = s.a.stmtLine;
  while (s.col + 7 <= kLastTextColumn && allBlank8(line.get(s.col, s.col + 7).data())) {
    s.col += 8;
    s.blanks += 8;
  }
  while (s.col <= kLastTextColumn && isBlankChar(line.at(s.col))) {
    ++s.col;
    ++s.blanks;
  }
}

// Scans a literal into s.token; false (error 03) when it does not close
// within its first 10 columns.
bool scanLiteral(Scan& s) {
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
  if (close == 0) {
    a.errors.record(3);
    return false;
  }
  s.col += close;
  s.token.set(1, Token::kSize, work.get(1, close));
  return true;
}

// Scans one token from s.col (which holds a character above the blank) into
// s.token. False when the scan ends instead: a comment, a literal error.
bool scanToken(Scan& s) {
  Analyser& a = s.a;
  const StmtLine& line = a.stmtLine;
  Token& t = s.token;
  t.clear();
  if (line.at(s.col) == '.') {
    // A period standing alone turns the rest of the line into the comment;
    // a period right before a word is dropped and keeps the word in the
    // statement, however many blanks stand before it.
    if (s.col == kLastTextColumn || isBlankChar(line.at(s.col + 1))) {
      copyTail(line, s.col + 1, a.commentText);
      return false;
    }
    ++s.col;
  } else if (s.blanks >= kCommentBlanks && s.slotCounter > 1) {
    copyTail(line, s.col, a.commentText);
    return false;
  }
  s.blanks = 0;
  if (line.at(s.col) == a.quoteChar) return scanLiteral(s);

  // A word ends before a blank, after 10 characters, or at a dash; the
  // characters that follow begin the next token.
  int start = s.col;
  int n = 0;  // characters taken
  for (;;) {
    ++n;
    ++s.col;
    if (s.col > kLastTextColumn || isBlankChar(line.at(s.col))) break;
    if (line.at(s.col) == '-') {
      std::string_view four = line.get(s.col, s.col + 3);
      if (four == "-ADD" || four == "-SUB") {
        // Z-ADD and Z-SUB stay whole.
      } else if (a.blockVerb && four == "-OFF") {
        // The indicator off: N in front, the ninth character gives way.
        a.pos.posIndCond = s.slotCounter;
        t.put(1, 'N');
        t.write(2, line.get(start, start + std::min(n, 8) - 1));
        if (n == Token::kSize) t.put(10, line.at(start + 9));
        s.col += 4;
        return true;
      } else if (a.blockVerb && four.substr(0, 3) == "-ON" && isBlankChar(four[3])) {
        a.pos.posIndCond = s.slotCounter;
        s.col += 3;
        break;
      } else {
        a.pos.posDash = s.slotCounter;
        ++s.col;
        break;
      }
    }
    if (n == Token::kSize) break;
  }
  // The first 8 characters go in with one store, so that the keyword
  // compares that read them next find them whole.
  std::string_view word = line.get(start, start + n - 1);
  std::size_t first = static_cast<std::size_t>(std::min(n, 8));
  PackedWord head = start + 7 <= StmtLine::kSize ? padded8(line.get(start, start + 7).data(), first)
                                                 : packWord(word, 8);
  std::memcpy(t.data(), &head, sizeof head);
  if (n > 8) t.write(9, word.substr(8));
  return true;
}

// A slot that can be a length/decimals/half-adjust token: H alone, or at
// most 6 characters of digits, periods (not first) and a final H. A blank
// slot qualifies too.
bool isLengthToken(const Token& t) {
  if (slotIs(t, key8("H"))) return true;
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
  PackedWord key;
  std::string_view label;
};
constexpr ExitWord kExitWords[] = {{key8("EXITSR"), "&ENDSR"},   {key8("NEXTDO"), "&NXTDO"},
                                   {key8("NEXTLOOP"), "&NXTLP"}, {key8("EXITDO"), "&ENDDO"},
                                   {key8("EXITLOOP"), "&ENDLP"}, {key8("EXITALL"), "&END"}};

// The keyword step for s.token (blank at the end of the statement). False
// when the statement must end at once (error 02).
bool noteKeywords(Scan& s) {
  Analyser& a = s.a;
  KeywordPositions& p = a.pos;
  Token& tok = s.token;
  const TokenKey k(tok);
  int slot = s.slotCounter;
  if (p.posCond <= p.posCondStart) p.posCond = 0;
  if (tok.isBlank()) {
    endOfStatement(s);
    return true;
  }
  if (p.posDash == slot) {
    if (k.first8 == key8("PREFIX"))
      p.posPrefix = slot;
    else if (k.first8 == key8("SELECT")) {
      if (slot > 1) p.posSelect = slot;
    } else if (k.first8 == key8("FIRST"))
      p.posFirst = slot;
    return true;
  }
  bool calc = a.stmtLine.at(6) == 'C';
  if (k.first8 == key8("IF") || k.first8 == key8("ELSEIF") || k.first8 == key8("EXITIF")) {
    p.posIfOperand = p.posCondStart = slot + 1;
  } else if (k.first8 == key8("TO")) {
    p.posTo = slot;
  } else if (k.first8 == key8("SAVE") && slotIs(a.slot(2), key8("BEGSR"))) {
    p.posSave = slot;
  } else if (k.first8 == key8("USING")) {
    p.posUsing = slot;
  } else if (k.first8 == key8("WHILE")) {
    p.posWhile = p.posCondStart = slot;
  } else if (k.first8 == key8("UNTIL")) {
    p.posUntil = p.posCondStart = slot;
  } else if ((k.first8 == key8("TIME") || k.first8 == key8("TIMES")) &&
             slotIs(a.slot(1), key8("DO"))) {
    p.posTimes = slot - 1;
  } else if (k.first8 == key8("FROM")) {
    p.posFrom = slot;
  } else if (k.first8 == key8("BY")) {
    p.posBy = slot;
  } else if (k.first8 == key8("RPG")) {
    p.posRpg = slot;
  } else if (k.first8 == key8("CHAIN")) {
    p.posChain = slot;
    p.posCondStart = slot + 1;
  } else if (k.first8 == key8("LOKUP")) {
    p.posLokup = slot;
    p.posCondStart = slot + 1;
  } else if (k.first8 == key8("READ")) {
    p.posRead = slot;
    p.posCondStart = slot + 1;
  } else if (k.first8 == key8("TESTB")) {
    p.posTestb = slot;
    p.posCondStart = slot + 2;
  } else if (k.first8 == key8("TESTZ")) {
    p.posTestz = slot;
    p.posCondStart = slot + 1;
  } else if (k.first8 == key8("ANDDO")) {
    p.posAndDo = slot;
  } else if (k.first8 == key8("AND") && calc) {
    p.posAnd = slot;
  } else if (k.first8 == key8("OR") && calc) {
    p.posOr = slot;
  } else {
    for (const ExitWord& e : kExitWords) {
      if (k.first8 != e.key) continue;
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
  const TokenKey k(s.token);
  int slot = s.slotCounter;
  return (k.first8 == key8("TO") && !s.operationWordSeen) || k.first8 == key8("FROM") ||
         k.first8 == key8("BY") || k.first8 == key8("OR") || k.first8 == key8("AND") ||
         k.first8 == key8("RPG") || k.first8 == key8("=") || k.first5 == key5("USING") ||
         k.first5 == key5("WHILE") || k.first5 == key5("UNTIL") || k.first5 == key5("TIMES") ||
         (k.first5 == key5("FIRST") && p.posFirst == slot) ||
         (k.first8 == key8("SELECT") && p.posSelect == slot) ||
         (k.first8 == key8("PREFIX") && p.posPrefix == slot) ||
         (k.first8 == key8("SAVE") && p.posSave == slot);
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
  // A "+" in column 8 marks the line as a statement just as one in column
  // 5 does; the text then begins after it.
  s.col = a.shortStart ? 3 : (a.stmtLine.at(8) == '+' ? 9 : 8);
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

    skipBlanks(s);
    if (s.col > kLastTextColumn) break;
    int start = s.col;
    if (!scanToken(s)) break;

    // ELSE or LOOP followed by more text: the rest is a statement of its own.
    if (a.blockVerb && s.slotCounter >= 2 &&
        (slotIs(a.slot(1), key8("ELSE")) || slotIs(a.slot(1), key8("LOOP")))) {
      p.posAndDo = 2;
      a.stmtLine.blank(75, 80);
      copyTail(a.stmtLine, start, a.embeddedText);
      break;
    }

    if (!noteKeywords(s)) return;

    const Token& tok = s.token;
    const TokenKey k(tok);
    if (!s.operationWordSeen &&
        (k.first5 == key5("SETON") || k.first5 == key5("SETOF") || k.first5 == key5("EXCPT") ||
         (k.first8 == key8("SELECT") && p.posSelect != s.slotCounter)))
      s.operationWordSeen = true;
    if (a.stmtLine.at(6) == 'C' && !s.andOrOnCalcLine &&
        (k.first8 == key8("OR") || k.first8 == key8("AND")))
      s.andOrOnCalcLine = true;

    if (isRemoved(s)) {
      newSlot = false;
      continue;
    }

    if (k.first5 == key5("ANDDO")) {
      a.stmtLine.blank(75, 80);
      copyTail(a.stmtLine, s.col, a.embeddedText);
      break;
    }

    if (s.andOrOnCalcLine) {
      a.errors.record(1);
      return;
    }

    if (!slotIs(tok, key8(","))) a.slot(s.slotCounter) = tok;
    a.tokenCount = s.slotCounter;

    if (a.firstTokenOnly) {
      endProcessing(s, true);
      return;
    }

    if (s.slotCounter == 1) {
      if (!a.blockVerb) {
        Columns<6> verb;
        a.blockVerb = LOOKID(tok.text(), verb);
        a.verbInfo.set(1, 5, verb.get(1, 5));
      }
      continue;
    }

    // The condition keyword: the first word after the condition start that
    // is a keyword of any run.
    int slot = s.slotCounter;
    if (p.posCond != 0 || p.posUsing == slot || slot <= p.posCondStart) continue;
    if (p.posDash == slot || (p.posLokup != 0 && p.posUsing == 0) || a.blockVerb) {
      if (LOOKCN("XX", tok.text())) p.posCond = slot;
    }
  }
  endProcessing(s, false);
}

}  // namespace krv
