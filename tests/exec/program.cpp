/*
 * Turns a structured test program into fixed-column source text and also carries out the same
 * program directly on a Machine, so that the two results can be compared. The text side walks the
 * statement tree with a Writer, which collects lines and remembers the control level. The meaning
 * side walks the same tree with a Runner, which calls the Machine for data operations and passes
 * exits outward as return values. Both sides share the Op, Atom and Condition types, so a change
 * to one statement kind needs its text and its effect changed together. The Machine has to be
 * prepared with setUp before runDirectly is called on it, because the run starts from whatever
 * state it finds there.
 */
#include "tests/exec/program.h"

#include <map>
#include <stdexcept>

#include "recfile/columns.h"

namespace krv::exec {
namespace {

// The separator depends on whether any text has been collected yet, not on the position, so empty
// words at the front leave no leading separator, while an empty word in the middle leaves two in a
// row.
std::string join(const std::vector<std::string>& words, const std::string& sep = " ") {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : sep) + w;
  return out;
}

// Joins the entries with "+", so 01 and not 02 comes out as 01+N02. Unlike rpgKey, the "+" is
// written before a negated entry too.
std::string indicatorWord(const std::vector<IndRef>& inds) {
  std::string out;
  for (const IndRef& i : inds) {
    if (!out.empty()) out += "+";
    out += (i.negated ? "N" : "") + i.name;
  }
  return out;
}

// An RPG-form CASE key is a conditioning text: its "+" stands for the
// blank between two entries, so a second entry with N is written N02 right
// after the first (01N02).
std::string rpgKey(const std::vector<IndRef>& inds) {
  std::string out;
  for (const IndRef& i : inds) {
    if (!out.empty() && !i.negated) out += "+";
    out += (i.negated ? "N" : "") + i.name;
  }
  return out;
}

// A statement line: "+" in column 5, C in 6, the text from column 8 on,
// indented by the nesting depth.
std::string statementLine(int depth, const std::string& text) {
  // The indent stops growing at 8, so deep nesting cannot eat up the line: text at that depth
  // starts in column 16 and still has 59 columns up to column 74. A longer line throws instead of
  // being cut, since a cut statement would mean something else.
  std::string line = "    +C " + std::string(static_cast<size_t>(std::min(depth, 8)), ' ') + text;
  if (line.size() > 74) throw std::logic_error("statement too long: " + line);
  return line;
}

// Resulting indicator columns of a comparison keyword: HI, LO, EQ.
Resulting placed(const std::string& keyword, const std::string& ind) {
  // A keyword that covers two outcomes puts the same indicator in two places: GE with 25 gives HI
  // and EQ 25 and leaves LO blank.
  Resulting r;
  if (keyword == "GT" || keyword == "NE" || keyword == "GE") r.hi = ind;
  if (keyword == "LT" || keyword == "NE" || keyword == "LE") r.lo = ind;
  if (keyword == "EQ" || keyword == "LE" || keyword == "GE") r.eq = ind;
  return r;
}

// Takes the sign of a comparison, first operand against second, and says whether the keyword
// accepts it. An unknown keyword throws, so a badly built program is not taken for a false
// condition.
bool relationHolds(const std::string& keyword, int c) {
  if (keyword == "EQ") return c == 0;
  if (keyword == "NE") return c != 0;
  if (keyword == "LT") return c < 0;
  if (keyword == "GT") return c > 0;
  if (keyword == "LE") return c <= 0;
  if (keyword == "GE") return c >= 0;
  throw std::logic_error("no relation " + keyword);
}

}  // namespace

// The styles change only how an indicator test is spelled. Style 2 drops the N of a negated first
// entry because -OFF already says it: N05 becomes 05-OFF. It looks at inds[0], so the list must
// not be empty.
std::string Atom::text() const {
  switch (kind) {
    case Relation:
      return a + " " + keyword + " " + b;
    case Indicators: {
      std::string w = indicatorWord(inds);
      if (style == 1) return w + "-ON";
      if (style == 2) return w.substr(inds[0].negated ? 1 : 0) + "-OFF";
      return w;
    }
    case Read:
      return "READ " + b + " " + keyword;
    case Chain:
      return a + " CHAIN " + b + " " + keyword;
    case Lokup:
      return a + " LOKUP " + b + " " + keyword + (index.empty() ? "" : " USING " + index);
    case Testb:
      return "TESTB " + a + " " + b + " " + keyword;
    case Testz:
      return "TESTZ " + b + " " + keyword;
    case First:
      return "FIRST-" + a;
  }
  return "";
}

// Decides which of the two evaluation rules Runner::condition uses. FIRST counts as an indicator
// test when its name has two characters, as it is then kept in an indicator. One atom of another
// kind moves the whole condition to left-to-right reading. A condition without atoms answers true
// here, which keeps the evaluator from reaching for a first atom.
bool Condition::indicatorForm() const {
  for (const Atom& a : atoms) {
    bool ind = a.kind == Atom::Indicators || (a.kind == Atom::First && a.a.size() == 2);
    if (!ind) return false;
  }
  return true;
}

std::string Op::text() const {
  std::string h = half ? " H" : "";
  if (!length.empty()) {
    // The length belongs after the whole statement, behind a possible H, so the text is built from
    // a copy without the length and the length is added at the end. Clearing it in the copy is
    // what ends the recursion.
    Op plain = *this;
    plain.length.clear();
    return plain.text() + " " + length;
  }
  switch (kind) {
    case Add:
      return "ADD " + a + " " + b;
    case Sub:
      return "SUB " + a + " " + b;
    case ZAdd:
      return "Z-ADD " + a + " " + b;
    case ZSub:
      return "Z-SUB " + a + " " + b;
    case Mult:
      // With half adjust the result field is written out as a third operand before the H; without
      // it the statement names the field once and the result goes back there.
      return half ? "MULT " + b + " " + a + " " + b + h : "MULT " + b + " " + a;
    case Div:
      return "DIV " + a + " " + b + " " + c + h;
    case Move:
      return "MOVE " + a + " " + b;
    case MoveL:
      return "MOVEL " + a + " " + b;
    case SetOn:
    case SetOff: {
      // The range form writes just the first and last indicator, but run() and fixedLine() go
      // through inds one by one, so inds has to list the indicators in between as well.
      std::string words = range ? inds.front() + " TO " + inds.back() : join(inds);
      return (kind == SetOn ? "SETON " : "SETOF ") + words;
    }
    case CompL:
      return a + " COMPL " + b + " TO " + c + " " + keyword + "-" + inds[0];
    case Excpt:
      return "EXCPT " + a;
    case ExcptInd:
      return "EXCPT " + join(inds);
    case Exsr:
      return "EXSR " + a;
    case CompInd:
      return a + " COMP " + b + " " + keyword + "-" + inds[0];
    case BitOn:
      return "BITON " + a + " " + b;
    case BitOff:
      return "BITOF " + a + " " + b;
    case ReadEof:
      return "READ " + a + " EOF-" + inds[0];
  }
  return "";
}

void Op::run(Machine& m) const {
  // The definition comes before the conditioning test, so an operation whose indicators hold it
  // back still defines its result field. The result is c for DIV and b otherwise. A length with a
  // point is numeric, 5.2 being five digits with two decimals; a plain 7 is a character field of
  // length 7.
  if (!length.empty()) {
    const std::string& field = kind == Div ? c : b;
    size_t point = length.find('.');
    if (point == std::string::npos)
      m.define(field, false, std::stoi(length), 0);
    else
      m.define(field, true, std::stoi(length.substr(0, point)),
               std::stoi(length.substr(point + 1)));
  }
  // An entry fails when the indicator's state equals its negated flag: on with N, or off without
  // it. One failing entry skips the operation.
  for (const IndRef& entry : conds)
    if (m.indicator(entry.name) == entry.negated) return;
  switch (kind) {
    case Add:
      m.add(b, a, b, false, {});
      break;
    case Sub:
      // The result field is also factor 1, so SUB A B takes A away from B and leaves the answer in
      // B. The order matters here, though not for ADD.
      m.sub(b, a, b, false, {});
      break;
    case ZAdd:
    case ZSub:
      m.zadd(a, b, false, {}, kind == ZSub);
      break;
    case Mult:
      m.mult(b, a, b, half, {});
      break;
    case Div:
      m.div(a, b, c, half, {});
      break;
    case Move:
    case MoveL:
      m.move(a, b, kind == MoveL, {});
      break;
    case SetOn:
    case SetOff:
      for (const std::string& i : inds) m.setIndicator(i, kind == SetOn);
      break;
    case Excpt:
      m.excpt(a);
      break;
    case ExcptInd:
      // The indicators are on just for the duration of the output and are turned off afterwards
      // whatever they were before, so one that was already on ends up off.
      for (const std::string& i : inds) m.setIndicator(i, true);
      m.excpt("");
      for (const std::string& i : inds) m.setIndicator(i, false);
      break;
    case Exsr:
      // A subroutine call needs the program's subroutine list and the call stack, which an Op does
      // not have. Runner::op therefore handles this kind before it gets here.
      throw std::logic_error("EXSR is run by the program");
    case CompInd:
      m.comp(a, b, placed(keyword, inds[0]));
      break;
    case BitOn:
    case BitOff:
      m.bits(a, b, kind == BitOn);
      break;
    case ReadEof:
      // The indicator is set on both outcomes, so a successful read turns off an end-of-file mark
      // left by an earlier one.
      m.setIndicator(inds[0], !m.readRecord(a));
      break;
    case CompL: {
      // One comparison per value, each with the next indicator.
      int first = std::stoi(b), last = std::stoi(c), ind = std::stoi(inds[0]);
      // With b 1, c 3 and first indicator 08, the field is compared with 1, 2 and 3, and the
      // answers go to 08, 09 and 10. The indicators whose comparison fails are turned off, not
      // left alone.
      for (int v = first; v <= last; ++v, ++ind) {
        // The zero in front keeps the names two characters long, so that 9 sets the indicator
        // known elsewhere as 09.
        std::string name = (ind < 10 ? "0" : "") + std::to_string(ind);
        m.setIndicator(name, relationHolds(keyword, m.compareFactors(a, std::to_string(v))));
      }
      break;
    }
  }
}

// ---------------------------------------------------------------- writing

namespace {

// A fixed-column calculation line of an operation.
std::string fixedLine(const Op& o, const std::string& level) {
  // Columns are numbered from 1 here. The level goes to 7-8, and the conditioning entries take
  // three columns each from 9 on: N in 9 and the indicator in 10-11, then 12-14 and 15-17. A
  // fourth entry would run into factor 1, which starts in 18.
  Columns<80> c;
  c.put(6, 'C');
  c.set(7, 8, level);
  int col = 9;
  for (const IndRef& i : o.conds) {
    if (i.negated) c.put(col, 'N');
    c.set(col + 1, col + 2, i.name);
    col += 3;
  }
  auto put = [&](const std::string& f1, const std::string& op, const std::string& f2,
                 const std::string& res) {
    c.set(18, 27, f1);
    c.set(28, 32, op);
    c.set(33, 42, f2);
    c.set(43, 48, res);
  };
  switch (o.kind) {
    case Op::Add:
      put(o.b, "ADD", o.a, o.b);
      break;
    case Op::Sub:
      put(o.b, "SUB", o.a, o.b);
      break;
    case Op::ZAdd:
      put("", "Z-ADD", o.a, o.b);
      break;
    case Op::ZSub:
      put("", "Z-SUB", o.a, o.b);
      break;
    case Op::Mult:
      put(o.b, "MULT", o.a, o.b);
      if (o.half) c.put(53, 'H');
      break;
    case Op::Div:
      put(o.a, "DIV", o.b, o.c);
      if (o.half) c.put(53, 'H');
      break;
    case Op::Move:
      put("", "MOVE", o.a, o.b);
      break;
    case Op::MoveL:
      put("", "MOVEL", o.a, o.b);
      break;
    case Op::SetOn:
    case Op::SetOff: {
      put("", o.kind == Op::SetOn ? "SETON" : "SETOF", "", "");
      // The indicators fill the resulting indicator columns from the left in pairs, 54-55, 56-57
      // and 58-59, so the three pairs hold at most three of them.
      int at = 54;
      for (const std::string& i : o.inds) {
        c.set(at, at + 1, i);
        at += 2;
      }
      break;
    }
    case Op::Excpt:
      put("", "EXCPT", o.a, "");
      break;
    case Op::Exsr:
      put("", "EXSR", o.a, "");
      break;
    case Op::CompInd: {
      put(o.a, "COMP", o.b, "");
      Resulting r = placed(o.keyword, o.inds[0]);
      c.set(54, 55, r.hi);
      c.set(56, 57, r.lo);
      c.set(58, 59, r.eq);
      break;
    }
    case Op::BitOn:
      put("", "BITON", o.a, o.b);
      break;
    case Op::BitOff:
      put("", "BITOF", o.a, o.b);
      break;
    default:
      // Reached by the kinds without a case above, such as COMPL and the READ with an end-of-file
      // indicator; these must not be marked fixed.
      throw std::logic_error("no fixed form for " + o.text());
  }
  // Columns 1-5 are replaced by blanks, which leaves the C in column 6 and no "+" in column 5.
  // markedInColumn8 passes over such lines for that reason.
  return "     " + std::string(c.trimmed()).substr(5);
}

// Walks the statement tree and appends lines to out in source order. The level is state carried
// from one statement to the next, so bodies have to be written in the order they stand in the
// source. It affects fixed lines alone; statement lines show no level.
struct Writer {
  const Program& p;
  std::vector<std::string> out;
  std::string level;  // the control level in force (for fixed lines)

  void condition(int depth, const std::string& verb, const Condition& c,
                 const std::optional<Op>& andDo, const std::string& tail = "") {
    // Writes one atom per line: the verb stands on the first, later ones are indented one step
    // more, and AND or OR ends the line before the atom it joins. andNext[i] links atom i with
    // atom i + 1, so the entry for the last atom is not read. ANDDO goes on the last line, after
    // the complete condition.
    for (size_t i = 0; i < c.atoms.size(); ++i) {
      std::string text = (i == 0 ? verb : "") + c.atoms[i].text();
      if (i == 0 && !tail.empty()) text = verb + tail + c.atoms[i].text();
      if (i + 1 < c.atoms.size()) text += c.andNext[i] ? " AND" : " OR";
      if (i + 1 == c.atoms.size() && andDo) text += " ANDDO " + andDo->text();
      out.push_back(statementLine(depth + (i ? 1 : 0), text));
    }
  }

  void body(const Body& b, int depth) {
    for (const Stmt& s : b) stmt(s, depth);
  }

  void stmt(const Stmt& s, int depth) {
    switch (s.kind) {
      case Stmt::Operation:
        if (s.op.fixed)
          out.push_back(fixedLine(s.op, level));
        else
          out.push_back(statementLine(depth, s.op.text()));
        break;
      case Stmt::If:
        for (size_t i = 0; i < s.branches.size(); ++i) {
          const Branch& br = s.branches[i];
          condition(depth, i == 0 ? "IF " : "ELSEIF ", br.cond, br.andDo);
          body(br.body, depth + 1);
        }
        if (s.hasElse) {
          out.push_back(statementLine(depth, "ELSE" + (s.elseOp ? " " + s.elseOp->text() : "")));
          body(s.elseBody, depth + 1);
        }
        out.push_back(statementLine(depth, "ENDIF"));
        break;
      case Stmt::Select:
        select(s, depth);
        break;
      case Stmt::Loop:
        out.push_back(statementLine(depth, "LOOP" + (s.topOp ? " " + s.topOp->text() : "")));
        body(s.body, depth + 1);
        out.push_back(statementLine(depth, "ENDLOOP"));
        break;
      case Stmt::Do: {
        // The parts are added in a set order, giving for example DO FROM 1 TO 9 BY 2 USING N1, and
        // WHILE or UNTIL with its condition follows at the end. BY and USING are written just for
        // the FROM form.
        std::string head = "DO";
        if (!s.times.empty()) head += " " + s.times + " TIMES";
        if (!s.from.empty()) {
          head += " FROM " + s.from + " TO " + s.to;
          if (!s.by.empty()) head += " BY " + s.by;
          if (!s.usingField.empty()) head += " USING " + s.usingField;
        }
        if (s.whileCond)
          condition(depth, head + " WHILE ", *s.whileCond, std::nullopt);
        else if (s.untilCond)
          condition(depth, head + " UNTIL ", *s.untilCond, std::nullopt);
        else
          out.push_back(statementLine(depth, head));
        body(s.body, depth + 1);
        out.push_back(statementLine(depth, "ENDDO"));
        break;
      }
      case Stmt::ExitIf:
        condition(depth, "EXITIF ", s.cond, s.andDo);
        break;
      case Stmt::Exit:
        out.push_back(statementLine(depth, s.word));
        break;
      case Stmt::Level: {
        std::string text = "LEVEL";
        if (!s.level.empty()) text += " " + s.level;
        if (!s.usingInds.empty()) text += " USING " + join(s.usingInds);
        // A LEVEL statement that gives no new level leaves the old one in force. Runner::main
        // follows the same flag, so text and meaning agree on which level applies.
        if (s.levelChanged) level = s.level;
        out.push_back(statementLine(depth, text));
        break;
      }
      case Stmt::Call: {
        const Member& m = p.members[s.member];
        out.push_back(
            statementLine(depth, (s.byCopy ? "COPY " : "") + m.name + " " + join(s.params)));
        break;
      }
    }
  }

  void select(const Stmt& s, int depth) {
    std::string head = "SELECT";
    if (s.form == Stmt::ValueForm) head += " " + s.selA + " " + s.selKeyword;
    if (s.form == Stmt::RpgForm) head += " RPG";
    if (s.form == Stmt::ThreeWay) {
      if (s.selKeyword == "COMP") head += " " + s.selA + " TO " + s.selB;
      if (s.selKeyword == "TESTB") head += " TESTB " + s.selA + " " + s.selB;
      if (s.selKeyword == "TESTZ") head += " TESTZ " + s.selB;
    }
    out.push_back(statementLine(depth, head));
    // Runs one step past the last case so that a default placed at the end is written too. With
    // three cases, defaultAt 0 puts it first and 3 puts it last. The position matters for the text
    // alone: Runner::select takes the default when no case fits, wherever it stands.
    for (size_t i = 0; i <= s.cases.size(); ++i) {
      if (s.hasDefault && s.defaultAt == i) {
        out.push_back(statementLine(depth, "CASE DEFAULT"));
        body(s.defaultBody, depth + 1);
      }
      if (i == s.cases.size()) break;
      const Case& c = s.cases[i];
      switch (s.form) {
        case Stmt::ConditionForm:
          condition(depth, "CASE ", c.cond, c.andDo);
          break;
        case Stmt::ValueForm:
          out.push_back(statementLine(depth, "CASE " + join(c.values)));
          break;
        case Stmt::RpgForm: {
          std::vector<std::string> words;
          for (const auto& k : c.keys) words.push_back(rpgKey(k));
          out.push_back(statementLine(depth, "CASE " + join(words)));
          break;
        }
        case Stmt::ThreeWay:
          out.push_back(statementLine(depth, "CASE " + c.outcome));
          break;
      }
      body(c.body, depth + 1);
    }
    out.push_back(statementLine(depth, "ENDSEL"));
  }
};

// Moves the "+" of every other calculation statement line from column 5
// to column 8, the text one column on; a line that would then pass column
// 74 keeps its mark in column 5.
std::vector<std::string> markedInColumn8(std::vector<std::string> lines) {
  bool other = false;
  for (std::string& l : lines) {
    // Lines without "+C" in columns 5-6, such as fixed lines and the headers of library members,
    // are passed over and do not count in the alternation.
    if (l.size() < 7 || l[4] != '+' || l[5] != 'C') continue;
    // The flip happens before the length test, so a line too long to change still uses up its turn
    // and the next statement line keeps its mark in column 5.
    other = !other;
    if (!other || l.size() >= 74) continue;
    l[4] = ' ';
    l.insert(7, "+");
  }
  return lines;
}

}  // namespace

// Members marked inSource are written first, then the main calculations, then the subroutines.
// Members left out here are the ones copyinLines writes, so each member appears in exactly one of
// the two texts.
std::vector<std::string> Program::sourceLines() const {
  Writer w{*this, {}, ""};
  for (const Member& m : members) {
    if (!m.inSource) continue;
    w.out.push_back(statementLine(0, m.name + " MACRO " + join(m.defaults)));
    w.body(m.body, 1);
    w.out.push_back(statementLine(0, "MEND"));
  }
  w.body(init, 0);
  w.body(main, 0);
  // From here on fixed lines carry SR in columns 7-8, replacing whatever level the main
  // calculations ended with.
  w.level = "SR";
  for (const Subroutine& s : subroutines) {
    w.out.push_back(
        statementLine(0, s.name + " BEGSR" + (s.save.empty() ? "" : " SAVE " + join(s.save))));
    w.body(s.body, 1);
    w.out.push_back(statementLine(0, "ENDSR"));
  }
  return markInColumn8 ? markedInColumn8(w.out) : w.out;
}

// Library members have no C in column 6 of the header and no MEND at the end, unlike those in the
// source. Their bodies are written the same way in both places.
std::vector<std::string> Program::copyinLines() const {
  Writer w{*this, {}, ""};
  // A member nobody calls, so that the library is never empty.
  w.out.push_back("    +  UNUSED MACRO");
  w.out.push_back(statementLine(1, "Z-ADD 0 N1"));
  for (const Member& m : members) {
    if (m.inSource) continue;
    std::string head = "    +  " + m.name;
    // Pads the header to 15 characters so that MACRO starts in column 16. The name starts in
    // column 8, which leaves it eight characters; a longer one would be cut.
    head.resize(15, ' ');
    w.out.push_back(head + "MACRO " + join(m.defaults));
    w.body(m.body, 1);
  }
  return markInColumn8 ? markedInColumn8(w.out) : w.out;
}

void Program::setUp(Machine& m) const {
  for (const std::string& i : startOn) m.setIndicator(i, true);
  // The machine gets its own copy of the files, so the read positions that a run moves are not
  // those of the program, and the same program can set up several machines.
  m.files = files;
  std::vector<std::string> values;
  for (int v : array) values.push_back(std::to_string(v));
  m.defineArray("ARR", true, 3, 0, values);
  m.shownFields = shownFields;
  m.shownIndicators = shownIndicators;
}

// ------------------------------------------------------------ the meaning

namespace {

// Thrown when the step budget runs out. It is a type apart from RunError so that runDirectly can
// report a run that went on too long without an error message.
struct StepBudgetSpent {};

// How control leaves a statement. Leave and Next carry the id of the block they are meant for, and
// the blocks in between hand them on. ExitAll travels out to the outermost block, and ExitSr to
// the end of the subroutine body. None means the next statement follows.
enum class Sig { None, Leave, Next, ExitAll, ExitSr };
struct Signal {
  Sig sig = Sig::None;
  int target = 0;
};

// Replaces a string only when it is a parameter mark as a whole: &1 gives the first parameter,
// while a mark inside a longer text stays as it is. A mark beyond the given parameters becomes
// empty.
std::string substituted(const std::string& s, const std::vector<std::string>& params) {
  if (s.size() == 2 && s[0] == '&' && s[1] >= '1' && s[1] <= '9') {
    size_t n = static_cast<size_t>(s[1] - '1');
    return n < params.size() ? params[n] : "";
  }
  return s;
}

// Only the three operands can hold parameter marks; conditioning entries, indicators, keyword and
// length are taken over unchanged.
Op substituted(Op o, const std::vector<std::string>& params) {
  for (std::string* f : {&o.a, &o.b, &o.c}) *f = substituted(*f, params);
  return o;
}

Condition substituted(Condition c, const std::vector<std::string>& params) {
  for (Atom& a : c.atoms)
    for (std::string* f : {&a.a, &a.b, &a.index}) *f = substituted(*f, params);
  return c;
}

Body substituted(const Body& b, const std::vector<std::string>& params);

// Works on a copy, so the member's own body keeps its marks and can be called again with other
// parameters. It goes down through nested bodies, and it also replaces marks in the parameters of
// an inner call, which is how a macro hands its own parameters on to another.
Stmt substituted(Stmt s, const std::vector<std::string>& params) {
  s.op = substituted(s.op, params);
  for (Branch& br : s.branches) {
    br.cond = substituted(br.cond, params);
    if (br.andDo) br.andDo = substituted(*br.andDo, params);
    br.body = substituted(br.body, params);
  }
  if (s.elseOp) s.elseOp = substituted(*s.elseOp, params);
  s.elseBody = substituted(s.elseBody, params);
  for (std::string* f : {&s.selA, &s.selB, &s.times, &s.from, &s.to, &s.by, &s.usingField})
    *f = substituted(*f, params);
  for (Case& c : s.cases) {
    c.cond = substituted(c.cond, params);
    for (std::string& v : c.values) v = substituted(v, params);
    if (c.andDo) c.andDo = substituted(*c.andDo, params);
    c.body = substituted(c.body, params);
  }
  s.defaultBody = substituted(s.defaultBody, params);
  if (s.topOp) s.topOp = substituted(*s.topOp, params);
  if (s.whileCond) s.whileCond = substituted(*s.whileCond, params);
  if (s.untilCond) s.untilCond = substituted(*s.untilCond, params);
  s.cond = substituted(s.cond, params);
  if (s.andDo) s.andDo = substituted(*s.andDo, params);
  s.body = substituted(s.body, params);
  for (std::string& v : s.params) v = substituted(v, params);
  return s;
}

Body substituted(const Body& b, const std::vector<std::string>& params) {
  Body out;
  for (const Stmt& s : b) out.push_back(substituted(s, params));
  return out;
}

// Carries out the program on the machine. Statement methods return a Signal telling whether
// control goes on normally, while errors and a spent budget leave by exception. The program and
// the machine are held by reference and must outlive the runner; the FIRST marks and the call
// stack last for one run.
class Runner {
 public:
  Runner(const Program& p, Machine& m, long budget) : p_(p), m_(m), budget_(budget) {}

  void main() {
    // The initial statements run without any level test. A LEVEL among them would reach stmt and
    // stop the run, since levels are handled just in the loop below.
    body(p_.init, 0);
    std::string level;
    for (const Stmt& s : p_.main) {
      if (s.kind == Stmt::Level) {
        if (s.levelChanged) level = s.level;
        continue;
      }
      // The level indicator is looked at before each statement, not once per section, so a
      // statement that changes it affects the ones after it. No level and L0 always run.
      if (!level.empty() && level != "L0" && !m_.indicator(level)) continue;
      // The signal is dropped, so an exit that comes all the way out to this point does not end
      // the run; the next statement follows.
      stmt(s, 0);
    }
  }

 private:
  const Program& p_;
  Machine& m_;
  long budget_;
  std::vector<std::string> calls_;
  // Marks for the FIRST names that are not indicators. CYCLE shares entry 0 with the name 0, and
  // digits up to 7 fit. Nothing clears them during a run.
  bool firstBits_[8] = {};

  void tick() {
    // A budget of 3 allows three steps and throws on the fourth.
    if (--budget_ < 0) throw StepBudgetSpent{};
  }

  void op(const Op& o) {
    tick();
    if (o.kind != Op::Exsr) {
      o.run(m_);
      return;
    }
    // Op::run is not called for EXSR, so its conditioning entries have to be tested here.
    for (const IndRef& c : o.conds)
      if (m_.indicator(c.name) == c.negated) return;
    subroutine(o.a);
  }

  void subroutine(const std::string& name) {
    // The stack holds every subroutine now running, so a call back through another subroutine is
    // caught as well as a direct one.
    for (const std::string& c : calls_)
      if (c == name) throw RunError{"subroutine " + name + " calls itself"};
    const Subroutine* sr = nullptr;
    for (const Subroutine& s : p_.subroutines)
      if (s.name == name) sr = &s;
    if (!sr) throw RunError{"no subroutine " + name};
    std::vector<bool> saved;
    // The SAVE indicators are read before the body and put back after it, so changes the
    // subroutine makes to them do not reach the caller. Others stay as the subroutine left them.
    for (const std::string& i : sr->save) saved.push_back(m_.indicator(i));
    calls_.push_back(name);
    // The signal is not passed on, which is what makes EXITSR end the subroutine and nothing more.
    // The body starts at depth 0, so EXITALL inside one of its blocks also stops within the
    // subroutine.
    body(sr->body, 0);
    calls_.pop_back();
    for (size_t k = 0; k < sr->save.size(); ++k) m_.setIndicator(sr->save[k], saved[k]);
  }

  // Only tests; the mark is set by markFirst once the whole condition has come out true. A FIRST
  // whose condition fails for another reason is therefore not used up.
  bool firstHolds(const Atom& a) const {
    if (a.a.size() == 2) return !m_.indicator(a.a);
    int bit = a.a == "CYCLE" ? 0 : a.a[0] - '0';
    return !firstBits_[bit];
  }

  void markFirst(const Condition& c) {
    // Marks each FIRST in the condition, including one that was not needed for the answer, such as
    // the second half of an OR whose first half held.
    for (const Atom& a : c.atoms) {
      if (a.kind != Atom::First) continue;
      if (a.a.size() == 2)
        m_.setIndicator(a.a, true);
      else
        firstBits_[a.a == "CYCLE" ? 0 : a.a[0] - '0'] = true;
    }
  }

  // Some tests act on the machine as well: READ and CHAIN fetch a record, and LOKUP moves its
  // index or table element. Callers must therefore test an atom exactly when the program would,
  // and not repeat it.
  bool atom(const Atom& a) {
    switch (a.kind) {
      case Atom::Relation:
        return relationHolds(a.keyword, m_.compareFactors(a.a, a.b));
      case Atom::Indicators:
        for (const IndRef& i : a.inds)
          if (m_.indicator(i.name) == i.negated) return false;
        return true;
      case Atom::Read: {
        bool eof = !m_.readRecord(a.b);
        return a.keyword == "EOF" ? eof : !eof;
      }
      case Atom::Chain: {
        bool found = m_.chainRecord(a.a, a.b);
        return a.keyword == "F" ? found : !found;
      }
      case Atom::Lokup: {
        const std::string& k = a.keyword;
        std::string array = a.b;
        if (!a.index.empty()) {
          // The index is set to 1 so that the search starts at the first element and not where an
          // earlier one stopped. ARR with index IX is then searched as ARR,IX.
          m_.zadd("1", a.index, false, {}, false);
          array += "," + a.index;
        }
        // GE asks for a higher or an equal element, LE for a lower or an equal one. F and NF both
        // search for an equal element; they differ in the answer, since outcome 2 means that none
        // was found.
        bool hi = k == "GT" || k == "GE", lo = k == "LT" || k == "LE";
        bool eq = k == "EQ" || k == "GE" || k == "LE" || k == "F" || k == "NF";
        int outcome = m_.lokupOutcome(a.a, array, "", hi, lo, eq);
        return k == "NF" ? outcome == 2 : outcome != 2;
      }
      case Atom::Testb: {
        int o = m_.testbOutcome(a.a, a.b);
        const std::string& k = a.keyword;
        if (k == "ON") return o == 0;
        if (k == "OFF") return o == 1;
        if (k == "MIXED") return o == -1;
        // The negated keywords accept both remaining outcomes, so NON holds for mixed bits as well
        // as for all bits off.
        if (k == "NON") return o != 0;
        if (k == "NOFF") return o != 1;
        return o != -1;  // NMX
      }
      case Atom::Testz: {
        int o = m_.testzOutcome(a.b);
        const std::string& k = a.keyword;
        if (k == "Y") return o == 1;
        if (k == "X") return o == -1;
        if (k == "Z") return o == 0;
        if (k == "NY") return o != 1;
        if (k == "NX") return o != -1;
        return o != 0;  // NZ
      }
      case Atom::First:
        return firstHolds(a);
    }
    return false;
  }

  // Indicator conditions follow RPG II's conditioning rules (an OR starts a
  // new group of ANDed lines); every other form is read left to right, each
  // record's test made only when the ones before leave the answer open.
  bool condition(const Condition& c) {
    // A condition costs one step however many atoms it has.
    tick();
    if (c.indicatorForm()) {
      // Take 01 AND 02 OR 03 with 01 off and the others on: the first group ends false at the OR,
      // a new group starts with 03, and the result is true. An atom in a group that has already
      // failed is not tested.
      bool any = false, group = true;
      for (size_t i = 0; i < c.atoms.size(); ++i) {
        group = group && atom(c.atoms[i]);
        if (i + 1 == c.atoms.size() || !c.andNext[i]) {
          any = any || group;
          group = true;
        }
      }
      return any;
    }
    // Here A OR B AND C reads as (A OR B) AND C. With A true, B is skipped and C decides, so a
    // false C makes the whole false, where the grouped rule above would give true. Skipping also
    // means that a READ in B fetches no record.
    bool value = atom(c.atoms[0]);
    for (size_t i = 1; i < c.atoms.size(); ++i) {
      bool isAnd = c.andNext[i - 1];
      if (isAnd && value) value = atom(c.atoms[i]);
      if (!isAnd && !value) value = atom(c.atoms[i]);
    }
    return value;
  }

  Signal body(const Body& b, int depth) {
    for (const Stmt& s : b) {
      Signal r = stmt(s, depth);
      // The rest of the body is skipped, and the enclosing block decides whether the signal was
      // meant for it.
      if (r.sig != Sig::None) return r;
    }
    return {};
  }

  // A block statement at depth 0 is outermost: EXITALL ends there.
  Signal ended(Signal r, int depth) {
    if (r.sig == Sig::ExitAll && depth == 0) return {};
    return r;
  }

  // The depth counts enclosing blocks and serves to find the outermost one for EXITALL. Block
  // bodies run one deeper, while a macro body runs at the depth of its call.
  Signal stmt(const Stmt& s, int depth) {
    switch (s.kind) {
      case Stmt::Operation:
        op(s.op);
        return {};
      case Stmt::If:
        for (const Branch& br : s.branches) {
          // Branches are tested in order up to the first that holds, so a READ in a later ELSEIF
          // is not made once an earlier branch has been taken.
          if (!condition(br.cond)) continue;
          markFirst(br.cond);  // FIRST's mark comes before the operation after ANDDO
          if (br.andDo) op(*br.andDo);
          return ended(body(br.body, depth + 1), depth);
        }
        if (s.hasElse) {
          if (s.elseOp) op(*s.elseOp);
          return ended(body(s.elseBody, depth + 1), depth);
        }
        return {};
      case Stmt::Select:
        return ended(select(s, depth), depth);
      case Stmt::Loop:
        for (;;) {
          // Counts the pass itself, so that a loop with an empty body still uses up the budget and
          // comes to an end.
          tick();
          if (s.topOp) op(*s.topOp);
          Signal r = body(s.body, depth + 1);
          // The signal is compared with this loop's id, because an inner block may leave or
          // continue an outer one; a signal for another target is returned. A NEXT for this loop
          // starts a new pass, which runs the operation on the LOOP line again.
          if (r.sig == Sig::Leave && r.target == s.id) break;
          if (r.sig == Sig::Next && r.target == s.id) continue;
          if (r.sig != Sig::None) return ended(r, depth);
        }
        return {};
      case Stmt::Do:
        return ended(loop(s, depth), depth);
      case Stmt::ExitIf:
        if (!condition(s.cond)) return {};
        markFirst(s.cond);
        if (s.andDo) op(*s.andDo);
        return {Sig::Leave, s.target};
      case Stmt::Exit:
        if (s.word == "EXITALL") return {Sig::ExitAll, 0};
        if (s.word == "EXITSR") return {Sig::ExitSr, 0};
        if (s.word == "NEXTDO" || s.word == "NEXTLOOP") return {Sig::Next, s.target};
        return {Sig::Leave, s.target};
      case Stmt::Level:
        throw RunError{"LEVEL inside a block"};
      case Stmt::Call: {
        const Member& mem = p_.members[s.member];
        std::vector<std::string> params = s.params;
        // Missing parameters take the defaults, while "*" asks for an empty one. With defaults A,
        // B, C, a call with X and * runs with X, empty and C.
        for (size_t i = 0; i < mem.defaults.size(); ++i) {
          if (i >= params.size()) params.push_back(mem.defaults[i]);
          if (params[i] == "*") params[i] = "";
        }
        // Using the call's own depth makes a block in a macro called from the top level an
        // outermost block, so EXITALL ends there and the statements after it in the macro still
        // run.
        return body(substituted(mem.body, params), depth);
      }
    }
    return {};
  }

  Signal select(const Stmt& s, int depth) {
    const Case* chosen = nullptr;
    bool useDefault = false;
    switch (s.form) {
      case Stmt::ConditionForm:
        // Later conditions are not evaluated once a case holds, so their reads and searches do not
        // take place.
        for (const Case& c : s.cases) {
          if (condition(c.cond)) {
            chosen = &c;
            break;
          }
        }
        break;
      case Stmt::ValueForm:
        for (const Case& c : s.cases) {
          for (const std::string& v : c.values)
            if (!chosen && relationHolds(s.selKeyword, m_.compareFactors(s.selA, v))) chosen = &c;
          if (chosen) break;
        }
        break;
      case Stmt::RpgForm:
        for (const Case& c : s.cases) {
          for (const auto& key : c.keys) {
            bool all = true;
            for (const IndRef& i : key)
              if (m_.indicator(i.name) == i.negated) all = false;
            if (all && !chosen) chosen = &c;
          }
          if (chosen) break;
        }
        break;
      case Stmt::ThreeWay: {
        int o = 0;
        if (s.selKeyword == "COMP") o = m_.compareFactors(s.selA, s.selB);
        if (s.selKeyword == "TESTB") o = m_.testbOutcome(s.selA, s.selB);
        if (s.selKeyword == "TESTZ") o = m_.testzOutcome(s.selB);
        // The words of the three tests share one table because the machine reports them all as 1,
        // -1 or 0. An outcome word not in the table makes at() throw.
        static const std::map<std::string, int> outcomes = {{"GT", 1},  {"LT", -1},    {"EQ", 0},
                                                            {"OFF", 1}, {"MIXED", -1}, {"ON", 0},
                                                            {"Y", 1},   {"X", -1},     {"Z", 0}};
        for (const Case& c : s.cases)
          if (outcomes.at(c.outcome) == o) chosen = &c;
        break;
      }
    }
    tick();
    if (!chosen) useDefault = s.hasDefault;
    if (chosen) {
      markFirst(chosen->cond);
      if (chosen->andDo) op(*chosen->andDo);
      return body(chosen->body, depth + 1);
    }
    if (useDefault) return body(s.defaultBody, depth + 1);
    return {};
  }

  Signal loop(const Stmt& s, int depth) {
    bool counting = !s.times.empty() || !s.from.empty();
    // A loop without USING gets a counter named after its id, $C4 for id 4, so nested loops do not
    // disturb each other.
    std::string counter = s.usingField.empty() ? "$C" + std::to_string(s.id) : s.usingField;
    std::string by = s.by.empty() ? "1" : s.by;
    std::string limit = s.times.empty() ? s.to : s.times;
    // The direction comes from the text of BY: a leading minus counts down, and a field name
    // counts up whatever its value.
    bool down = by[0] == '-';
    if (counting) {
      // The counter is always numeric with five digits and no decimals, so a USING field that is
      // already defined has to have the same attributes.
      m_.define(counter, true, 5, 0);
      if (!s.times.empty())
        m_.zadd("0", counter, false, {}, false);
      else
        m_.sub(s.from, by, counter, false, {});
    }
    for (;;) {
      tick();
      if (counting) {
        m_.add(counter, by, counter, false, {});
        // The limit is read again on each pass, so a body that changes the limit field changes the
        // number of passes. This test comes before WHILE, so no condition is evaluated after the
        // count has run out.
        int c = m_.compareFactors(counter, limit);
        if (down ? c < 0 : c > 0) break;
      }
      if (s.whileCond) {
        if (!condition(*s.whileCond)) break;
        markFirst(*s.whileCond);
      }
      Signal r = body(s.body, depth + 1);
      if (r.sig == Sig::Leave && r.target == s.id) break;
      // A NEXT for this loop skips the rest of the body but not the UNTIL test below, which can
      // still end the loop.
      bool next = r.sig == Sig::Next && r.target == s.id;
      if (r.sig != Sig::None && !next) return r;
      if (s.untilCond && condition(*s.untilCond)) break;
    }
    return {};
  }
};

size_t count(const Body& b) {
  size_t n = 0;
  for (const Stmt& s : b) {
    // A block counts as one statement itself, and the statements in its branches, cases and bodies
    // are added to that.
    ++n;
    for (const Branch& br : s.branches) n += count(br.body);
    n += count(s.elseBody) + count(s.defaultBody) + count(s.body);
    for (const Case& c : s.cases) n += count(c.body);
  }
  return n;
}

}  // namespace

// Reports a failed run in the result instead of throwing; the machine keeps the state it had
// reached. A spent budget sets no message, which tells it apart from an error. A logic_error from
// a badly built program is not caught and goes on to the caller.
Meaning runDirectly(const Program& p, Machine& m, long stepBudget) {
  Meaning result;
  try {
    Runner(p, m, stepBudget).main();
  } catch (const StepBudgetSpent&) {
    result.finished = false;
  } catch (const RunError& e) {
    result.finished = false;
    result.error = e.message;
  }
  return result;
}

size_t countStatements(const Program& p) {
  size_t n = count(p.init) + count(p.main);
  for (const Subroutine& s : p.subroutines) n += count(s.body);
  // A member's statements count once, however often it is called; each call adds one statement
  // where it stands.
  for (const Member& m : p.members) n += count(m.body);
  return n;
}

}  // namespace krv::exec
