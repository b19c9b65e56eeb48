// The statement analyser: what it finds in a statement (Analysis) and what
// the operation line builder leaves (BuildResult), both values the pass
// owns and the analyser fills; the analyser itself (Analyser), which only
// refers to them; and the routines that use them. A pass hands
// analyseStatement the statement record and what it knows of it (a
// StatementInput) and reads the tokens, keyword positions and verb
// classification from its own Analysis; it hands buildOperationLine the
// operation's first slot, the verb code and the work indicator (an
// OperationInput) and reads the line built, the attributes and the
// conditioning texts from its own BuildResult. The generated calculation
// lines are queued in its LineQueue.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/calcline.h"
#include "analyser/errorslot.h"
#include "analyser/linequeue.h"
#include "recfile/columns.h"

namespace krv::analyser {

using Token = Columns<10>;  // one token slot: left-justified, blank-padded

// Where the clause keywords stood. Each entry is a token slot number, 0 when
// absent. For a keyword removed from the token list it is the slot of the
// token that follows it (its operand); for a kept keyword, its own slot.
struct KeywordPositions {
  int posIfOperand = 0;  // IF, ELSEIF or EXITIF: slot of the verb + 1
  int posCondStart = 0;  // first slot of the condition (1 on a continuation line)
  int posCond = 0;       // the condition keyword
  int posTo = 0;         // TO: operand; own slot when TO is kept (SETON, SETOF, EXCPT, SELECT)
  int posFrom = 0;       // FROM (removed): operand
  int posBy = 0;         // BY (removed): operand
  int posRpg = 0;        // RPG (removed): operand
  int posUsing = 0;      // USING (removed): operand
  int posWhile = 0;      // WHILE (removed): operand, also the condition start
  int posUntil = 0;      // UNTIL (removed): operand, also the condition start
  int posTimes = 0;      // TIME/TIMES in a DO statement: the count, the slot before
  int posChain = 0;      // CHAIN (kept): own slot
  int posLokup = 0;      // LOKUP (kept): own slot
  int posRead = 0;       // READ (kept): own slot
  int posTestb = 0;      // TESTB (kept): own slot
  int posTestz = 0;      // TESTZ (kept): own slot
  int posAndDo = 0;      // ANDDO, or ELSE/LOOP with more text: where the embedded statement stands
  int posAnd = 0;        // AND on a line with C in column 6 (removed): operand
  int posOr = 0;         // OR on a line with C in column 6 (removed): operand
  int posSave = 0;       // SAVE after BEGSR (removed): operand
  int posPrefix = 0;     // PREFIX- (removed): operand
  int posSelect = 0;     // SELECT- (removed): operand
  int posFirst = 0;      // FIRST- (removed): operand
  int posDash = 0;       // a token ended by a dash
  int posIndCond = 0;    // an indicator with -ON/-OFF, or a condition of one token
  int posLength = 0;     // a trailing length/decimals/half-adjust token
};

// What the caller knows of a statement, handed to analyseStatement as one
// value. A nested analysis (a member's prototype, a definition line, a
// made-up operation) runs on an analyser of its own (made from the pass's,
// sharing its error slot, line queue and build results, with an Analysis of
// its own), so the pass's analysis stays as it is.
struct StatementInput {
  const StmtLine& line;         // the statement record (copied into the Analysis first)
  bool analyseMark = true;      // the line asks for analysis; off: results cleared only
  bool shortStart = false;      // the text starts in column 3
  bool isContinuation = false;  // the line continues the previous line's condition
  bool firstTokenOnly = false;  // only the first token is wanted (macro bodies)
};

// What analyseStatement finds in a statement: the value a pass owns and
// reads. The builder steps read and rewrite it too (a relation becomes a
// COMP, the comment is used up), so it is handed to the analyser by
// reference when the analyser is made.
struct Analysis {
  static constexpr int kSlots = 15;  // token slots

  StmtLine stmtLine;  // the statement record as analysed: the input's line, with 75-80
                      // blanked when a second statement was split off
  std::array<Token, kSlots> tokens;  // slots 1-15 (use slot(n)); unused slots blank
  int tokenCount = 0;                // the last slot filled; 0 when none
  KeywordPositions pos;              // clause keyword positions
  Columns<66> commentText;           // the comment cut off the line, else blank
  Columns<80> embeddedText;          // the second statement split off the line, else blank
  Columns<5> verbInfo;         // family digit, verb code, prefix "#I".."#D"; blank: no block verb;
                               // changed only when the first token is looked up
  bool blockVerb = false;      // a block verb, or a continuation line
  bool continuesNext = false;  // the condition goes on in the next line (block statements only)
  int opStart = 0;             // the condition start when the analysis reaches it (0: none);
                               // else as the analysis before left it

  // Slot n, 1-based; n outside 1-15 stops the program.
  Token& slot(int n) {
    if (n < 1 || n > kSlots) slotFault(n);
    return tokens[static_cast<std::size_t>(n - 1)];
  }
  const Token& slot(int n) const {
    if (n < 1 || n > kSlots) slotFault(n);
    return tokens[static_cast<std::size_t>(n - 1)];
  }
  // Slot n, or a blank token when n names no slot.
  const Token& slotOrBlank(int n) const {
    static const Token blank;
    return n < 1 || n > kSlots ? blank : tokens[static_cast<std::size_t>(n - 1)];
  }
  [[noreturn]] static void slotFault(int n);
};

// What the caller knows of the operation to build, handed to
// buildOperationLine as one value.
struct OperationInput {
  int opStart = 1;                 // slot of the operation's first token
  Columns<2> verbCode{};           // code of the current block verb; blank for other statements
  Columns<2> workIndicator{"L9"};  // the indicator used when the statement names none
};

// The bits of condFlags.
namespace condflag {
constexpr std::uint8_t kAndFollows = 0x80;    // an AND follows in this statement
constexpr std::uint8_t kOnMeansTrue = 0x40;   // a condition was expressed with its indicator
                                              // on meaning true
constexpr std::uint8_t kOffMeansTrue = 0x20;  // ... with its indicator off meaning true
}  // namespace condflag

// The work line of the operation line builder and the condition step, and
// what they leave for the pass: a value the pass owns beside its Analysis
// and reads after a build. The pass prepares it too: it sets columns 1-17
// of calcLine before a build and clears condFlags when a new statement
// begins (not for its continuation lines), so the polarity bits collect
// over all conditions of one statement.
struct BuildResult {
  CalcLine calcLine;             // the line being built; blank after an analysis, the last
                                 // line built after a build
  Columns<9> opAttributes;       // the operation's nine attribute digits; blank: no operation
  int opClass = 0;               // digits 1-2 of opAttributes; 00 after an expansion
  std::uint8_t condFlags = 0;    // condflag bits
  Columns<9> trueCondText;       // conditioning text that holds when the condition is true
  Columns<9> falseCondText;      // ... and when it is false
  bool indicatorPlaced = false;  // an indicator went into column 54, 56 or 58; caller clears
};

// The analyser: its one setting, and where it records errors, queues lines
// and leaves its results. The passes own the error slot, the queue, the
// Analysis and the BuildResult; the analyser only refers to them.
struct Analyser {
  static constexpr int kSlots = Analysis::kSlots;

  Analyser(ErrorSlot& errorSlot, LineQueue& lineQueue, Analysis& results, BuildResult& built)
      : errors(errorSlot), queue(lineQueue), out(results), build(built) {}
  // An analyser of its own for a nested analysis or a made-up operation:
  // the quote character of `other`, its error slot, line queue and build
  // results, and its analysis in `results`, so that other's analysis stays
  // as it is.
  Analyser(const Analyser& other, Analysis& results)
      : quoteChar(other.quoteChar),
        errors(other.errors),
        queue(other.queue),
        out(results),
        build(other.build) {}
  Analyser(const Analyser&) = delete;
  Analyser& operator=(const Analyser&) = delete;

  char quoteChar = '\'';  // opens and closes a literal; the pass sets it at start

  ErrorSlot& errors;   // first error of the line; the pass clears it per line
  LineQueue& queue;    // where the builder queues its lines
  Analysis& out;       // where analyseStatement leaves its results
  BuildResult& build;  // the builder's work line and results

  // One line for tests: slots, tokenCount, the keyword positions that are
  // set, verbInfo, flags, texts and the error.
  std::string dump() const;
};

// A statement line: "+" in column 5, or in column 8, which counts the same
// (the text then begins in column 9).
inline bool hasStatementMark(const StmtLine& line) {
  return line.at(5) == '+' || line.at(8) == '+';
}

// Cuts the statement's line into tokens and fills the analyser's Analysis
// (the line as analysed included); blanks calcLine at the normal end;
// records 01, 02, 03.
void analyseStatement(Analyser& a, const StatementInput& in);

// Places the indicator of the condition keyword at posCond into columns 54-59
// of calcLine for an operation of the given condition kind (with the work
// indicator and verb code of `in`), and sets trueCondText, falseCondText and
// condFlags (all in the BuildResult); records 07, 08, 09.
void setConditionIndicators(Analyser& a, const OperationInput& in, int kind);

// A block statement whose words are no operation: a relation (A EQ B) or a
// SELECT ... TO ... becomes a COMP. Sets opStart to the COMP's first slot,
// rewrites the tokens and opAttributes; false (opStart unchanged) when
// neither applies.
bool applyRelationRule(Analyser& a, std::string_view verbCode, int& opStart);

// Builds the calculation line(s) of the operation whose first token is slot
// in.opStart and queues them; leaves opAttributes, opClass, the last line
// built and what the condition step found in the BuildResult.
void buildOperationLine(Analyser& a, const OperationInput& in);

// Queues the lines a free-form operation needs before its own: a SETOF of
// the indicator of READ file EOF-nn, the Z-ADD 1 into the index of LOKUP
// ... USING index (whose array token becomes array,index).
void queueOperationPrelude(Analyser& a);

// Puts the length/decimals/half-adjust token at posLength into columns 49-53
// of calcLine.
void applyLengthToken(Analyser& a);

}  // namespace krv::analyser
