// The statement analyser: its inputs and builder state (Analyser), what it
// finds in a statement (Analysis, a value the pass owns and the analyser
// fills), and the routines that use them. A pass hands analyseStatement
// the statement record and what it knows of it (a StatementInput), reads
// the tokens, keyword positions and verb classification from its own
// Analysis, and lets buildOperationLine and setConditionIndicators queue
// the generated calculation lines in its LineQueue.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
// value. A nested analysis (a member's prototype, a made-up statement) runs
// on an analyser of its own (made from the pass's, sharing its error slot
// and line queue, with an Analysis of its own), so the pass's line and
// results stay as they are.
struct StatementInput {
  StmtLine line;                // the statement record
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

  std::array<Token, kSlots> tokens;  // slots 1-15 (use slot(n)); unused slots blank
  int tokenCount = 0;                // the last slot filled; 0 when none
  KeywordPositions pos;              // clause keyword positions
  Columns<66> commentText;           // the comment cut off the line, else blank
  Columns<80> embeddedText;          // the second statement split off the line, else blank
  Columns<5> verbInfo;         // family digit, verb code, prefix "#I".."#D"; blank: no block verb;
                               // changed only when the first token is looked up
  bool blockVerb = false;      // a block verb, or a continuation line
  bool continuesNext = false;  // the condition goes on in the next line (block statements only)
  int opStart = 0;             // the condition start when the analysis reaches it; else as
                               // set by the caller: the first slot of the operation to build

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

struct Analyser {
  static constexpr int kSlots = Analysis::kSlots;

  Analyser(ErrorSlot& errorSlot, LineQueue& lineQueue, Analysis& results)
      : errors(errorSlot), queue(lineQueue), out(results) {}
  // An analyser of its own for a nested analysis or a made-up operation:
  // the inputs and builder state of `other`, its error slot and line queue,
  // and its results in `results`, so that other's results stay as they are.
  Analyser(const Analyser& other, Analysis& results)
      : stmtLine(other.stmtLine),
        analyseMark(other.analyseMark),
        shortStart(other.shortStart),
        isContinuation(other.isContinuation),
        firstTokenOnly(other.firstTokenOnly),
        quoteChar(other.quoteChar),
        errors(other.errors),
        queue(other.queue),
        out(results),
        calcLine(other.calcLine),
        verbCode(other.verbCode),
        workIndicator(other.workIndicator),
        condFlags(other.condFlags),
        trueCondText(other.trueCondText),
        falseCondText(other.falseCondText),
        opAttributes(other.opAttributes),
        opClass(other.opClass),
        indicatorPlaced(other.indicatorPlaced) {}
  Analyser(const Analyser&) = delete;
  Analyser& operator=(const Analyser&) = delete;

  // Inputs, loaded from the StatementInput by analyseStatement.
  StmtLine stmtLine;            // the statement record; text in 8-74 (3-74 with shortStart);
                                // the analysis blanks 75-80 when it splits off a statement
  bool analyseMark = false;     // the line asks for analysis; off: results cleared only
  bool shortStart = false;      // the text starts in column 3
  bool isContinuation = false;  // the line continues the previous line's condition
  bool firstTokenOnly = false;  // only the first token is wanted (macro bodies)
  char quoteChar = '\'';        // opens and closes a literal
  ErrorSlot& errors;            // first error of the line; the pass clears it per line
  LineQueue& queue;             // where the builder queues its lines
  Analysis& out;                // where analyseStatement leaves its results

  CalcLine calcLine;  // the line being built; blank after the analysis

  // Inputs and outputs of the builder and the condition step.
  Columns<2> verbCode;             // code of the current block verb; blank for other statements
  Columns<2> workIndicator{"L9"};  // the indicator used when the statement names none
  std::uint8_t condFlags = 0;      // 0x80 an AND follows; 0x40 / 0x20 a condition expressed
                                   // with the indicator on / off meaning true
  Columns<9> trueCondText;         // conditioning text that holds when the condition is true
  Columns<9> falseCondText;        // ... and when it is false
  Columns<9> opAttributes;         // the operation's nine attribute digits; blank: no operation
  int opClass = 0;                 // digits 1-2 of opAttributes; 00 after an expansion
  bool indicatorPlaced = false;    // an indicator went into column 54, 56 or 58; caller clears

  // Takes what buildOperationLine left in `other` (an analyser that built a
  // made-up operation): the line being built, the comment it used up, the
  // operation start, attributes and class, the condition texts and flags,
  // and whether an indicator was placed. Tokens and keyword positions stay.
  void takeBuildResults(const Analyser& other) {
    calcLine = other.calcLine;
    out.commentText = other.out.commentText;
    out.opStart = other.out.opStart;
    opAttributes = other.opAttributes;
    opClass = other.opClass;
    condFlags = other.condFlags;
    trueCondText = other.trueCondText;
    falseCondText = other.falseCondText;
    indicatorPlaced = other.indicatorPlaced;
  }

  // One line for tests: slots, tokenCount, the keyword positions that are
  // set, verbInfo, flags, texts and the error.
  std::string dump() const;
};

// A statement line: "+" in column 5, or in column 8, which counts the same
// (the text then begins in column 9).
inline bool hasStatementMark(const StmtLine& line) {
  return line.at(5) == '+' || line.at(8) == '+';
}

// Loads the statement and its flags, cuts the line into tokens and fills
// the analyser's Analysis; records 01, 02, 03.
void analyseStatement(Analyser& a, const StatementInput& in);
// The same on the inputs already loaded (the analyser's own entry).
void analyseStatement(Analyser& a);

// Places the indicator of the condition keyword at posCond into columns 54-59
// of calcLine for an operation of the given condition kind, and sets
// trueCondText, falseCondText and condFlags; records 07, 08, 09.
void setConditionIndicators(Analyser& a, int kind);

// A block statement whose words are no operation: a relation (A EQ B) or a
// SELECT ... TO ... becomes a COMP. Sets opStart, rewrites the tokens and
// opAttributes; false when neither applies.
bool applyRelationRule(Analyser& a);

// Builds the calculation line(s) of the operation whose first token is slot
// opStart and queues them.
void buildOperationLine(Analyser& a);

// Queues the lines a free-form operation needs before its own: a SETOF of
// the indicator of READ file EOF-nn, the Z-ADD 1 into the index of LOKUP
// ... USING index (whose array token becomes array,index).
void queueOperationPrelude(Analyser& a);

// Puts the length/decimals/half-adjust token at posLength into columns 49-53
// of calcLine.
void applyLengthToken(Analyser& a);

}  // namespace krv::analyser
