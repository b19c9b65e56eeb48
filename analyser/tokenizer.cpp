// analyseStatement: cuts the free-form text of a statement record into at
// most 15 tokens, removes the clause keywords and records where they stood,
// rewrites the exit words, classifies the first token and finds the
// condition keyword.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "analyser/analyser.h"
#include "analyser/keyword.h"
#include "analyser/vocabulary.h"

namespace krv::analyser {
namespace {

constexpr int kLastTextColumn = 74;  // no token starts beyond this column
constexpr int kCommentBlanks = 10;   // this many blanks before a later token start a comment

// Which columns of the statement line hold a character above the blank,
// and which stop a word (a blank, a dash, or a column beyond the text): bit
// c - 1 of a set stands for column c. Made once per statement, so that
// the token loop finds where a run of blanks or a word ends with one bit
// search instead of a test per column.
struct ColumnMarks {
  std::uint64_t above[2] = {};  // columns 1-64, 65-80
  std::uint64_t stops[2] = {};

  explicit ColumnMarks(const StmtLine& line) {
    std::uint64_t dash[2] = {};
    const char* c = line.data();
#if defined(__SSE2__)
    // A byte lies above the blank when the larger of it and "!" is itself.
    const __m128i bang = _mm_set1_epi8('!'), dashes = _mm_set1_epi8('-');
    for (int i = 0; i < StmtLine::kSize; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
      auto up = static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, bang), v))));
      auto da = static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dashes))));
      above[i / 64] |= up << (i % 64);
      dash[i / 64] |= da << (i % 64);
    }
#else
    for (int i = 0; i < StmtLine::kSize; ++i) {
      if (!isBlankChar(c[i])) above[i / 64] |= std::uint64_t{1} << (i % 64);
      if (c[i] == '-') dash[i / 64] |= std::uint64_t{1} << (i % 64);
    }
#endif
    static_assert(StmtLine::kSize == 80);
    // Columns 75-80 (bits 10-15 of the second word) end every word.
    constexpr std::uint64_t kBeyondText = std::uint64_t{0x3F} << (kLastTextColumn - 64);
    stops[0] = ~above[0] | dash[0];
    stops[1] = ((~above[1] | dash[1]) & 0xFFFF) | kBeyondText;
  }

  // The first column at or after `col` whose bit is set, or 81 when none is.
  static int first(const std::uint64_t (&bits)[2], int col) {
    int i = col - 1;
    if (i < 64) {
      std::uint64_t w = bits[0] >> i;
      if (w != 0) return col + std::countr_zero(w);
      i = 64;
    }
    if (i >= StmtLine::kSize) return StmtLine::kSize + 1;
    std::uint64_t w = bits[1] >> (i - 64);
    return w != 0 ? i + 1 + std::countr_zero(w) : StmtLine::kSize + 1;
  }
  int firstAbove(int col) const {
    return first(above, col);
  }
  int firstStop(int col) const {
    return first(stops, col);
  }
};

// Per-call scratch of the token loop. The loop's steps are made part of it
// (always inlined) and the token, whose address the keyword searches take,
// lies outside: no address of the scratch is taken, so it stays in
// registers instead of being stored and read back at every step.
struct Scan {
  Scan(Analyser& analyser, const StatementInput& input, Token& current)
      : a(analyser),
        out(analyser.out),
        in(input),
        line(analyser.out.stmtLine),
        marks(line),
        token(current) {}
  Analyser& a;
  Analysis& out;                   // the analyser's results
  const StatementInput& in;        // the caller's flags
  StmtLine& line;                  // the statement line, in the Analysis
  const ColumnMarks marks;         // of the line as it was copied in
  int slotCounter = 0;             // the slot the current token goes to
  int col = 8;                     // scan column in the statement line
  int blanks = 0;                  // blanks skipped since the last token
  bool operationWordSeen = false;  // SETON, SETOF, EXCPT or SELECT: TO is kept
  bool andOrOnCalcLine = false;    // AND or OR seen on a line with C in column 6
  Token& token;                    // the token being handled
};

// The words the token loop and the keyword step look for. A token is
// classified once, by one table look-up on its first 8 characters and one
// on its first 5, instead of being compared with every word in turn.
enum class Word : std::uint8_t {
  None,
  // compared on 8 characters
  If,
  ElseIf,
  ExitIf,
  To,
  Save,
  Using,
  While,
  Until,
  Time,
  Times,
  From,
  By,
  Rpg,
  Chain,
  Lokup,
  Read,
  Testb,
  Testz,
  AndDo,
  And,
  Or,
  ExitSr,
  NextDo,
  NextLoop,
  ExitDo,
  ExitLoop,
  ExitAll,
  Prefix,
  Select,
  First,
  Equals,
  // compared on 5 characters
  Using5,
  While5,
  Until5,
  Times5,
  First5,
  SetOn5,
  SetOf5,
  Excpt5,
  AndDo5,
};

struct WordKey {
  PackedWord key;
  Word word;
};

constexpr WordKey kWords8[] = {
    {key8("IF"), Word::If},           {key8("ELSEIF"), Word::ElseIf},
    {key8("EXITIF"), Word::ExitIf},   {key8("TO"), Word::To},
    {key8("SAVE"), Word::Save},       {key8("USING"), Word::Using},
    {key8("WHILE"), Word::While},     {key8("UNTIL"), Word::Until},
    {key8("TIME"), Word::Time},       {key8("TIMES"), Word::Times},
    {key8("FROM"), Word::From},       {key8("BY"), Word::By},
    {key8("RPG"), Word::Rpg},         {key8("CHAIN"), Word::Chain},
    {key8("LOKUP"), Word::Lokup},     {key8("READ"), Word::Read},
    {key8("TESTB"), Word::Testb},     {key8("TESTZ"), Word::Testz},
    {key8("ANDDO"), Word::AndDo},     {key8("AND"), Word::And},
    {key8("OR"), Word::Or},           {key8("EXITSR"), Word::ExitSr},
    {key8("NEXTDO"), Word::NextDo},   {key8("NEXTLOOP"), Word::NextLoop},
    {key8("EXITDO"), Word::ExitDo},   {key8("EXITLOOP"), Word::ExitLoop},
    {key8("EXITALL"), Word::ExitAll}, {key8("PREFIX"), Word::Prefix},
    {key8("SELECT"), Word::Select},   {key8("FIRST"), Word::First},
    {key8("="), Word::Equals},
};
constexpr WordKey kWords5[] = {
    {key5("USING"), Word::Using5}, {key5("WHILE"), Word::While5}, {key5("UNTIL"), Word::Until5},
    {key5("TIMES"), Word::Times5}, {key5("FIRST"), Word::First5}, {key5("SETON"), Word::SetOn5},
    {key5("SETOF"), Word::SetOf5}, {key5("EXCPT"), Word::Excpt5}, {key5("ANDDO"), Word::AndDo5},
};

constexpr bool fillsFive(const WordKey (&words)[std::size(kWords5)]) {
  for (const WordKey& w : words)
    if ((w.key & byteAt(0xFF, 4)) == byteAt(' ', 4)) return false;
  return true;
}
static_assert(fillsFive(kWords5));

template <std::size_t Size, std::size_t N>
constexpr KeyTable<Word, Size, Word::None> wordTable(const WordKey (&words)[N]) {
  KeyTable<Word, Size, Word::None> table;
  for (const WordKey& w : words) table.add(w.key, w.word);
  return table;
}
constexpr auto kTable8 = wordTable<256>(kWords8);
constexpr auto kTable5 = wordTable<64>(kWords5);

// Tokens are compared on their first 8 characters (or 5), slots on all 10.
struct TokenKey {
  TokenKey() = default;  // a blank token's: no word
  // Every word of the 5-character list fills its 5 characters, so a token
  // shorter than that needs no look-up there.
  explicit TokenKey(const Token& t)
      : word8(kTable8.find(head8(t.data()))),
        word5(t.at(5) == ' ' ? Word::None : kTable5.find(head5(t.data()))) {}
  Word word8 = Word::None;  // the word the first 8 characters spell, if any
  Word word5 = Word::None;  // ... and the first 5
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

// Advances s.col past blanks (and characters below the blank), counting
// them; it stops after column 74.
[[gnu::always_inline]] inline void skipBlanks(Scan& s) {
  int next = std::min(s.marks.firstAbove(s.col), kLastTextColumn + 1);
  if (next > s.col) {
    s.blanks += next - s.col;
    s.col = next;
  }
}

// Scans the literal that begins in column `col` into `t` and returns the
// columns it takes; 0 when it does not close within its first 10 columns.
int scanLiteral(const StmtLine& line, int col, char quote, Token& t) {
  Columns<74> work;
  copyTail(line, col, work);
  // The closing quote must lie within the literal's first 10 columns; a
  // doubled quote stands for one quote inside the literal.
  for (int p = 2; p <= Token::kSize;) {
    if (work.at(p) != quote) {
      ++p;
    } else if (work.at(p + 1) == quote) {
      p += 2;
    } else {
      t.set(1, Token::kSize, work.get(1, p));
      return p;
    }
  }
  return 0;
}

// Scans one token from s.col (which holds a character above the blank) into
// s.token. False when the scan ends instead: a comment, a literal error.
[[gnu::always_inline]] inline bool scanToken(Scan& s) {
  Analyser& a = s.a;
  Analysis& out = s.out;
  const StmtLine& line = s.line;
  Token& t = s.token;
  t.clear();
  if (line.at(s.col) == '.') {
    // A period standing alone turns the rest of the line into the comment;
    // a period right before a word is dropped and keeps the word in the
    // statement, however many blanks stand before it.
    if (s.col == kLastTextColumn || isBlankChar(line.at(s.col + 1))) {
      copyTail(line, s.col + 1, out.commentText);
      return false;
    }
    ++s.col;
  } else if (s.blanks >= kCommentBlanks && s.slotCounter > 1) {
    copyTail(line, s.col, out.commentText);
    return false;
  }
  s.blanks = 0;
  if (line.at(s.col) == a.quoteChar) {
    int taken = scanLiteral(line, s.col, a.quoteChar, t);
    if (taken == 0) {
      a.errors.record(3);
      return false;
    }
    s.col += taken;
    return true;
  }

  // A word ends before a blank, after 10 characters, or at a dash; the
  // characters that follow begin the next token. The column that ends it
  // is found in one search of the line's marks.
  int start = s.col;
  int n = 0;  // characters taken
  for (int from = start + 1;;) {
    int stop = s.marks.firstStop(from);
    n = std::min(stop - start, Token::kSize);
    s.col = start + n;
    if (stop != s.col || s.col > kLastTextColumn || line.at(s.col) != '-') break;
    std::string_view four = line.get(s.col, s.col + 3);
    if (four == "-ADD" || four == "-SUB") {
      // Z-ADD and Z-SUB stay whole: the word goes on after the dash.
      if (n == Token::kSize) break;
      from = s.col + 1;
      continue;
    }
    if (out.blockVerb && four == "-OFF") {
      // The indicator off: N in front, the ninth character gives way.
      out.pos.posIndCond = s.slotCounter;
      t.put(1, 'N');
      t.write(2, line.get(start, start + std::min(n, 8) - 1));
      if (n == Token::kSize) t.put(10, line.at(start + 9));
      s.col += 4;
      return true;
    }
    if (out.blockVerb && four.substr(0, 3) == "-ON" && isBlankChar(four[3])) {
      out.pos.posIndCond = s.slotCounter;
      s.col += 3;
    } else {
      out.pos.posDash = s.slotCounter;
      ++s.col;
    }
    break;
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

[[gnu::always_inline]] inline void endOfStatement(Scan& s) {
  Analysis& out = s.out;
  KeywordPositions& p = out.pos;
  int examined = out.tokenCount;
  if (p.posUsing != 0)
    examined = p.posUsing + 1;
  else if (p.posDash != 0 && p.posDash == p.posCond)
    examined = p.posDash - 1;
  // The slot after a USING operand in the last slot does not exist: no
  // length token then.
  if (examined > 2 && examined <= Analyser::kSlots && isLengthToken(out.slot(examined)))
    p.posLength = examined;

  if (!out.blockVerb) return;
  if (p.posIndCond != 0 || p.posFirst != 0) return;
  int start = s.in.isContinuation ? 1 : firstSet({p.posIfOperand, p.posWhile, p.posUntil});
  out.opStart = start;
  if (start == 0) return;
  int end = 0;
  if (p.posFrom > start) end = p.posFrom;
  if (p.posTimes > start) end = p.posTimes;
  if (end == 0) end = firstSet({p.posAndDo, p.posAnd, p.posOr});
  if (end == 0) end = out.tokenCount + 1;
  if (end - start <= 1) p.posIndCond = start;
}

// The target that an exit word's GOTO names.
std::string_view exitLabel(Word w) {
  switch (w) {
    case Word::ExitSr:
      return "&ENDSR";
    case Word::NextDo:
      return "&NXTDO";
    case Word::NextLoop:
      return "&NXTLP";
    case Word::ExitDo:
      return "&ENDDO";
    case Word::ExitLoop:
      return "&ENDLP";
    default:
      return "&END";
  }
}

// The keyword step for s.token (blank at the end of the statement), whose
// words are `k`; an exit word rewritten leaves the label's. False when the
// statement must end at once (error 02).
[[gnu::always_inline]] inline bool noteKeywords(Scan& s, TokenKey& k) {
  Analyser& a = s.a;
  Analysis& out = s.out;
  KeywordPositions& p = out.pos;
  Token& tok = s.token;
  int slot = s.slotCounter;
  if (p.posCond <= p.posCondStart) p.posCond = 0;
  if (tok.isBlank()) {
    endOfStatement(s);
    return true;
  }
  Word w = k.word8;
  if (p.posDash == slot) {
    if (w == Word::Prefix)
      p.posPrefix = slot;
    else if (w == Word::Select) {
      if (slot > 1) p.posSelect = slot;
    } else if (w == Word::First)
      p.posFirst = slot;
    return true;
  }
  // A token spells one word at most, so the one case that applies is the
  // first match the keyword list in its order would give.
  switch (w) {
    case Word::If:
    case Word::ElseIf:
    case Word::ExitIf:
      p.posIfOperand = p.posCondStart = slot + 1;
      break;
    case Word::To:
      p.posTo = slot;
      break;
    case Word::Save:
      if (slotIs(out.slot(2), key8("BEGSR"))) p.posSave = slot;
      break;
    case Word::Using:
      p.posUsing = slot;
      break;
    case Word::While:
      p.posWhile = p.posCondStart = slot;
      break;
    case Word::Until:
      p.posUntil = p.posCondStart = slot;
      break;
    case Word::Time:
    case Word::Times:
      if (slotIs(out.slot(1), key8("DO"))) p.posTimes = slot - 1;
      break;
    case Word::From:
      p.posFrom = slot;
      break;
    case Word::By:
      p.posBy = slot;
      break;
    case Word::Rpg:
      p.posRpg = slot;
      break;
    case Word::Chain:
      p.posChain = slot;
      p.posCondStart = slot + 1;
      break;
    case Word::Lokup:
      p.posLokup = slot;
      p.posCondStart = slot + 1;
      break;
    case Word::Read:
      p.posRead = slot;
      p.posCondStart = slot + 1;
      break;
    case Word::Testb:
      p.posTestb = slot;
      p.posCondStart = slot + 2;
      break;
    case Word::Testz:
      p.posTestz = slot;
      p.posCondStart = slot + 1;
      break;
    case Word::AndDo:
      p.posAndDo = slot;
      break;
    case Word::And:
      if (s.line.at(6) == 'C') p.posAnd = slot;
      break;
    case Word::Or:
      if (s.line.at(6) == 'C') p.posOr = slot;
      break;
    case Word::ExitSr:
    case Word::NextDo:
    case Word::NextLoop:
    case Word::ExitDo:
    case Word::ExitLoop:
    case Word::ExitAll: {
      // GOTO and its label take two slots; an exit word in the last slot
      // has no room for the label, like any statement of 16 slots.
      if (slot >= Analyser::kSlots) {
        a.errors.record(2);
        return false;
      }
      out.slot(slot).set(1, Token::kSize, "GOTO");
      ++s.slotCounter;
      tok.set(1, Token::kSize, exitLabel(w));
      k = TokenKey(tok);
      break;
    }
    default:
      break;
  }
  return true;
}

// Drop rules: clause keywords that leave the token list.
[[gnu::always_inline]] inline bool isRemoved(const Scan& s, const TokenKey& k) {
  const KeywordPositions& p = s.out.pos;
  int slot = s.slotCounter;
  switch (k.word8) {
    case Word::To:
      if (!s.operationWordSeen) return true;
      break;
    case Word::From:
    case Word::By:
    case Word::Or:
    case Word::And:
    case Word::Rpg:
    case Word::Equals:
      return true;
    case Word::Select:
      if (p.posSelect == slot) return true;
      break;
    case Word::Prefix:
      if (p.posPrefix == slot) return true;
      break;
    case Word::Save:
      if (p.posSave == slot) return true;
      break;
    default:
      break;
  }
  switch (k.word5) {
    case Word::Using5:
    case Word::While5:
    case Word::Until5:
    case Word::Times5:
      return true;
    case Word::First5:
      return p.posFirst == slot;
    default:
      return false;
  }
}

// Sets every keyword position to 0 in 16-byte stores, written out one by
// one: made a loop or a single block clear, the compiler turns them into a
// string instruction, which takes longer to start than this whole clear.
void clearPositions(KeywordPositions& p) {
#if defined(__SSE2__)
  static_assert(sizeof p == 104 && std::is_trivially_copyable_v<KeywordPositions>);
  auto* bytes = reinterpret_cast<char*>(&p);
  auto at = [bytes](int offset) { return reinterpret_cast<__m128i*>(bytes + offset); };
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(at(0), zero);
  _mm_storeu_si128(at(16), zero);
  _mm_storeu_si128(at(32), zero);
  _mm_storeu_si128(at(48), zero);
  _mm_storeu_si128(at(64), zero);
  _mm_storeu_si128(at(80), zero);
  _mm_storel_epi64(at(96), zero);
#else
  p = KeywordPositions{};
#endif
}

[[gnu::always_inline]] inline void endProcessing(Scan& s, bool keepToken) {
  Analyser& a = s.a;
  Analysis& out = s.out;
  if (!keepToken) s.token.clear();
  TokenKey k = keepToken ? TokenKey(s.token) : TokenKey();
  noteKeywords(s, k);
  if (out.blockVerb) out.continuesNext = out.pos.posOr != 0 || out.pos.posAnd != 0;
  a.build.calcLine.clear();
}

}  // namespace

void analyseStatement(Analyser& a, const StatementInput& in) {
  Analysis& out = a.out;
  // The slots lie side by side: one store of blanks clears them all.
  static_assert(sizeof out.tokens == Analyser::kSlots * Token::kSize &&
                std::is_trivially_copyable_v<Token>);
  std::memset(static_cast<void*>(out.tokens.data()), ' ', sizeof out.tokens);
  out.stmtLine = in.line;
  out.commentText.clear();
  out.embeddedText.clear();
  clearPositions(out.pos);
  out.tokenCount = 0;
  Token token;
  Scan s(a, in, token);
  // A "+" in column 8 marks the line as a statement just as one in column
  // 5 does; the text then begins after it.
  s.col = in.shortStart ? 3 : (s.line.at(8) == '+' ? 9 : 8);
  out.blockVerb = false;
  if (in.isContinuation) {
    out.blockVerb = true;
    out.pos.posCondStart = 1;
  }
  KeywordPositions& p = out.pos;
  // What the loop asks of every token, read once.
  const bool analyseMark = in.analyseMark, firstTokenOnly = in.firstTokenOnly;
  const bool calcForm = s.line.at(6) == 'C';

  bool newSlot = true;
  for (;;) {
    if (newSlot) {
      ++s.slotCounter;
      if (s.slotCounter > Analyser::kSlots) {
        a.errors.record(2);
        return;
      }
      if (!analyseMark) return;
    }
    newSlot = true;

    skipBlanks(s);
    if (s.col > kLastTextColumn) break;
    int start = s.col;
    if (!scanToken(s)) break;

    // ELSE or LOOP followed by more text: the rest is a statement of its own.
    if (out.blockVerb && s.slotCounter >= 2 &&
        (slotIs(out.slot(1), key8("ELSE")) || slotIs(out.slot(1), key8("LOOP")))) {
      p.posAndDo = 2;
      s.line.blank(75, 80);
      copyTail(s.line, start, out.embeddedText);
      break;
    }

    const Token& tok = s.token;
    TokenKey k(tok);
    if (k.word8 == Word::None && k.word5 == Word::None) {
      // No word of either list, as most operands: of the keyword step only
      // the condition reset applies, and the token stays.
      if (p.posCond <= p.posCondStart) p.posCond = 0;
    } else {
      if (!noteKeywords(s, k)) return;
      if (!s.operationWordSeen &&
          (k.word5 == Word::SetOn5 || k.word5 == Word::SetOf5 || k.word5 == Word::Excpt5 ||
           (k.word8 == Word::Select && p.posSelect != s.slotCounter)))
        s.operationWordSeen = true;
      if (calcForm && !s.andOrOnCalcLine && (k.word8 == Word::Or || k.word8 == Word::And))
        s.andOrOnCalcLine = true;

      if (isRemoved(s, k)) {
        newSlot = false;
        continue;
      }

      if (k.word5 == Word::AndDo5) {
        s.line.blank(75, 80);
        copyTail(s.line, s.col, out.embeddedText);
        break;
      }
    }

    if (s.andOrOnCalcLine) {
      a.errors.record(1);
      return;
    }

    if (!slotIs(tok, key8(","))) out.slot(s.slotCounter) = tok;
    out.tokenCount = s.slotCounter;

    if (firstTokenOnly) {
      endProcessing(s, true);
      return;
    }

    if (s.slotCounter == 1) {
      if (!out.blockVerb) {
        Columns<6> verb;
        out.blockVerb = LOOKID(tok.text(), verb);
        out.verbInfo.set(1, 5, verb.get(1, 5));
      }
      continue;
    }

    // The condition keyword: the first word after the condition start that
    // is a keyword of any run.
    int slot = s.slotCounter;
    if (p.posCond != 0 || p.posUsing == slot || slot <= p.posCondStart) continue;
    if (p.posDash == slot || (p.posLokup != 0 && p.posUsing == 0) || out.blockVerb) {
      if (LOOKCN("XX", tok.text())) p.posCond = slot;
    }
  }
  endProcessing(s, false);
}

}  // namespace krv::analyser
