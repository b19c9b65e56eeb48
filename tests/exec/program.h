// A structured program as a tree: the statements a user writes (blocks,
// conditions over several records, free-form operations, exits, LEVEL,
// subroutines with SAVE, macro calls), written out as SOURCE.DAT and a
// member library, and carried out directly by the language's own rules on
// a Machine. The direct run never looks at a translation; comparing it with
// the run of OUTPUT.DAT checks the translation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/exec/machine.h"

namespace krv::exec {

// One indicator of an indicator condition or a conditioning entry.
struct IndRef {
  bool negated = false;
  std::string name;
};

// One record's worth of a condition.
struct Atom {
  enum Kind { Relation, Indicators, Read, Chain, Lokup, Testb, Testz, First } kind = Relation;
  std::string a, b, keyword;  // relation a kw b; READ b kw; a CHAIN b kw; a LOKUP b kw; TESTB a b
                              // kw; TESTZ b kw; FIRST-a
  std::string index;          // LOKUP ... USING index
  std::vector<IndRef> inds;   // Indicators
  int style = 0;              // Indicators of one: 0 as written, 1 with -ON, 2 with -OFF
  std::string text() const;
};

// A condition over one or more records, joined left to right.
struct Condition {
  std::vector<Atom> atoms;
  std::vector<bool> andNext;  // after atom i: AND (true) or OR (false)
  bool indicatorForm() const;
};

struct Op {
  enum Kind {
    Add,
    Sub,
    ZAdd,
    ZSub,
    Mult,
    Div,
    Move,
    MoveL,
    SetOn,
    SetOff,
    Excpt,
    ExcptInd,
    Exsr,
    CompInd,
    BitOn,
    BitOff,
    ReadEof,
    CompL,
  } kind = Add;
  std::string a, b, c, keyword;  // operands as the text names them
  std::string length;            // defines the result field: "5.0" numeric, "3" characters
  bool half = false;
  bool range = false;  // SETON and SETOF written as first TO last
  std::vector<std::string> inds;
  // Written in fixed columns (an ordinary RPG II line) under these
  // conditioning indicators, instead of free form.
  bool fixed = false;
  std::vector<IndRef> conds;
  std::string text() const;  // free form
  void run(Machine& m) const;
};

struct Stmt;
using Body = std::vector<Stmt>;

struct Branch {
  Condition cond;
  std::optional<Op> andDo;
  Body body;
};

struct Case {
  Condition cond;                         // condition form
  std::vector<std::string> values;        // value form
  std::vector<std::vector<IndRef>> keys;  // RPG form: each key ANDs its entries
  std::string outcome;                    // three-way form: GT LT EQ / OFF MIXED ON / Y X Z
  std::optional<Op> andDo;
  Body body;
};

struct Stmt {
  enum Kind { Operation, If, Select, Loop, Do, ExitIf, Exit, Level, Call } kind = Operation;
  Op op;
  // If: the IF and ELSEIF branches, then ELSE.
  std::vector<Branch> branches;
  bool hasElse = false;
  std::optional<Op> elseOp;
  Body elseBody;
  // Select.
  enum Form { ConditionForm, ValueForm, RpgForm, ThreeWay } form = ConditionForm;
  std::string selA, selKeyword, selB;  // value: selA selKeyword; three-way: COMP/TESTB/TESTZ
  std::vector<Case> cases;
  bool hasDefault = false;
  size_t defaultAt = 0;  // where CASE DEFAULT stands among the cases
  Body defaultBody;
  // Loop and Do; ExitIf uses cond and andDo.
  int id = 0;
  std::optional<Op> topOp;
  std::string times, from, to, by, usingField;
  std::optional<Condition> whileCond, untilCond;
  Condition cond;
  std::optional<Op> andDo;
  Body body;
  // Exit: NEXTDO EXITDO NEXTLOOP EXITLOOP EXITALL EXITSR; target loop id.
  std::string word;
  int target = 0;
  // Level: the control level (blank for none) and the USING indicators.
  std::string level;
  std::vector<std::string> usingInds;
  bool levelChanged = false;
  // Call of member `member` with these parameters.
  size_t member = 0;
  std::vector<std::string> params;
  bool byCopy = false;
};

// A member of the library: its body, with parameter references &1..&9
// standing for operands.
struct Member {
  std::string name;
  std::vector<std::string> defaults;
  bool inSource = false;  // defined by a MACRO statement in SOURCE.DAT
  Body body;              // operands may be "&1" ... "&9"
};

struct Subroutine {
  std::string name;
  std::vector<std::string> save;
  Body body;
};

struct Program {
  Body init;  // defines the fields and sets their first values
  Body main;
  std::vector<Subroutine> subroutines;
  std::vector<Member> members;
  // What the test gives: indicators on at the start, files and arrays.
  std::vector<std::string> startOn;
  std::map<std::string, TestFile> files;
  std::vector<int> array;  // ARR, numeric 3,0
  std::vector<std::string> shownFields, shownIndicators;
  // Every other statement line of the source and the library has its "+"
  // in column 8 instead of column 5 (the text then starts in column 9).
  bool markInColumn8 = false;

  // Puts the test's data into a machine (both runs start from this).
  void setUp(Machine& m) const;
  std::vector<std::string> sourceLines() const;  // SOURCE.DAT
  std::vector<std::string> copyinLines() const;  // COPYIN.DAT, the library
};

// Carries out the program by the language's rules. Returns false when the
// step budget ran out.
struct Meaning {
  bool finished = true;
  std::string error;
};
Meaning runDirectly(const Program& p, Machine& m, long stepBudget = 200000);

// Statements in a program (for reducing a failing one).
size_t countStatements(const Program& p);

}  // namespace krv::exec
