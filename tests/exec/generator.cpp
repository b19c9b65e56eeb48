/*
 * Builds a random structured program from a seed, with the start values and test files it runs on.
 * Members are drawn first, then the main body, then the subroutines. Bodies grow by recursion: a
 * Context passed down tells what the enclosing blocks allow, while the generator itself keeps the
 * statement budget and the names and numbers handed out. Field definitions and the list of fields
 * to show come last, when the number of guards and counters is known. All draws come from one
 * random stream, so adding or moving a draw changes what a seed gives from there on.
 */
#include "tests/exec/generator.h"

#include <algorithm>
#include <random>

namespace krv::exec {
namespace {

// Drawn operands come from these four fields. Loop guards (G1 and on) and DO counters (U1 and on)
// are left out, so a drawn operation cannot change them and keep a loop running.
const std::vector<std::string> kNumbers = {"N1", "N2", "N3", "N4"};
const std::vector<std::string> kUserInds = {"11", "12", "13", "14", "15", "16", "17", "18"};
const std::vector<std::string> kRelations = {"EQ", "NE", "LT", "GT", "LE", "GE"};

// Passed down by copy: inner() changes its own, so a block's depth, loops and stored lines end
// with the block. selectStatement adds to its copy from case to case, because the lines of earlier
// cases stay kept.
struct Context {
  int depth = 0;
  std::vector<std::pair<char, int>> loops;  // 'D' or 'L' and the loop's id, outermost first
  char innermost = 0;                       // kind of the innermost block: I C L D
  bool inSubroutine = false;
  bool inMember = false;
  int subroutine = -1;  // index of the subroutine being written
  int member = -1;      // index of the member being written
  int base = 0;         // blocks around the body that the depth does not count (a member's callers)
  int storedLines = 0;  // condition lines kept for later by the open blocks (at most 10)
};

// Good for one program: the budget, the names for FIRST and the numbering are used up as it goes.
class Generator {
 public:
  Generator(uint32_t seed, const GeneratorOptions& o) : rnd_(seed), opt_(o) {}

  Program program() {
    Program& p = p_;
    int members = pick(3);
    for (int i = 0; i < members; ++i) member(i);
    int subs = pick(3);
    // The names are listed with empty bodies first, so that an EXSR in the main body can pick
    // them; the bodies are filled in below.
    for (int i = 0; i < subs; ++i) p.subroutines.push_back({i == 0 ? "SUBA" : "SUBB", {}, {}});
    Context top;
    budget_ = opt_.maxStatements;
    p.main = body(top, 2 + pick(5));
    // This ends even if the draws keep saying yes, because body() spends at least one statement
    // while there is budget left.
    while (budget_ > 0 && pick(2)) {
      Body more = body(top, 1 + pick(3));
      p.main.insert(p.main.end(), more.begin(), more.end());
    }
    levels(p.main);
    for (int i = 0; i < subs; ++i) {
      Context c;
      c.inSubroutine = true;
      c.subroutine = i;
      budget_ = opt_.maxStatements / 3;
      if (chance(2)) p.subroutines[static_cast<size_t>(i)].save = someOf(kUserInds, 1 + pick(3));
      p.subroutines[static_cast<size_t>(i)].body = body(c, 1 + pick(4));
    }
    init();
    data();
    p.markInColumn8 = chance(3);
    return p;
  }

 private:
  std::mt19937 rnd_;
  GeneratorOptions opt_;
  Program p_;
  int budget_ = 0;
  int nextId_ = 1;
  int guards_ = 0, counters_ = 0;
  bool inMember_ = false;
  std::vector<std::string> firstInds_ = {"51", "52", "53", "54", "55", "56", "57", "58"};
  std::vector<std::string> firstBits_ = {"1", "2", "3", "4", "5", "6", "7", "CYCLE"};

  // Gives 0 to n - 1; `n` must be above 0. The standard fixes the output of std::mt19937 but not
  // that of its distributions, so taking the remainder by hand keeps a seed's draws the same with
  // any library.
  int pick(int n) { return static_cast<int>(rnd_() % static_cast<unsigned>(n)); }
  bool chance(int n) { return pick(n) == 0; }
  template <class T>
  const T& any(const std::vector<T>& v) {
    // `v` must not be empty. The result refers into `v`, so a caller that passes a temporary
    // vector has to copy the result within the same expression.
    return v[static_cast<size_t>(pick(static_cast<int>(v.size())))];
  }
  // Draws without putting back: no element is taken twice, the order is random, and an `n` above
  // the size gives the whole list shuffled.
  std::vector<std::string> someOf(const std::vector<std::string>& v, int n) {
    std::vector<std::string> pool = v, out;
    for (int i = 0; i < n && !pool.empty(); ++i) {
      size_t k = static_cast<size_t>(pick(static_cast<int>(pool.size())));
      out.push_back(pool[k]);
      pool.erase(pool.begin() + static_cast<long>(k));
    }
    return out;
  }

  // -------------------------------------------------------------- operands

  std::string numberField(const Context& c) {
    // &2 is the second parameter of a member. It has to stand for a field, because results are
    // stored in it too; the default in member() and the argument in call() are both drawn as
    // fields.
    if (c.inMember && chance(2)) return "&2";
    return any(kNumbers);
  }
  std::string numberValue(const Context& c) {
    // &1 may stand for a plain number, so it is offered here, for values that are read, and not in
    // numberField.
    if (c.inMember && chance(3)) return "&1";
    if (chance(2)) return std::to_string(pick(10));
    return numberField(c);
  }
  std::string charLiteral() {
    return any(std::vector<std::string>{"'A'", "'K'", "'5'", "'AB'", "'&'", "'-'"});
  }

  // ------------------------------------------------------------ operations

  Op operation(const Context& c) {
    Op o;
    // Repeated labels weight the draw: SetOn and SetOff share 3 of the 17 numbers, Add has 2, and
    // number 16 reaches the default.
    switch (pick(17)) {
      case 0:
      case 1:
        o.kind = Op::Add;
        o.a = numberValue(c);
        o.b = numberField(c);
        break;
      case 2:
        o.kind = Op::Sub;
        o.a = numberValue(c);
        o.b = numberField(c);
        break;
      case 3:
        o.kind = chance(2) ? Op::ZAdd : Op::ZSub;
        o.a = numberValue(c);
        o.b = numberField(c);
        break;
      case 4:
        o.kind = Op::Mult;
        o.half = chance(2);
        if (chance(2)) {
          o.b = "D1";
          o.a = chance(2) ? "1.5" : "0.25";
        } else {
          o.b = numberField(c);
          o.a = chance(2) ? "2" : "0.5";
        }
        break;
      case 5:
        o.kind = Op::Div;
        o.half = chance(2);
        o.a = numberField(c);
        // The divisors are literals other than zero, so a drawn division cannot divide by zero.
        o.b = any(std::vector<std::string>{"2", "3", "4", "0.3"});
        o.c = chance(2) ? "D1" : numberField(c);
        break;
      case 6:
        o.kind = chance(2) ? Op::Move : Op::MoveL;
        o.a = charLiteral();
        o.b = chance(3) ? "C1" : "S1";
        break;
      case 7:
      case 8:
      case 9:
        o.kind = chance(3) ? Op::SetOff : Op::SetOn;
        if (chance(3)) {
          // A range, first TO last.
          o.range = true;
          // `first` is 11 to 15 and `n` is 2 or 3, so the range stays within the user indicators:
          // 15 with 3 gives 15, 16 and 17.
          int first = 11 + pick(5), n = 2 + pick(2);
          o.inds.clear();
          for (int i = 0; i < n; ++i) o.inds.push_back(std::to_string(first + i));
        } else {
          o.inds = someOf(kUserInds, 1 + pick(3));
        }
        break;
      case 10:
        o.kind = Op::Excpt;
        o.a = chance(2) ? "DETL" : "TOTL";
        break;
      case 11:
        o.kind = Op::ExcptInd;
        o.inds = someOf(kUserInds, 1 + pick(2));
        break;
      case 12:
        o.kind = Op::CompInd;
        o.a = numberField(c);
        o.b = numberValue(c);
        o.keyword = any(kRelations);
        o.inds = {any(kUserInds)};
        break;
      case 13:
        o.kind = chance(2) ? Op::BitOn : Op::BitOff;
        o.a = any(std::vector<std::string>{"'0'", "'1'", "'2'", "'3'", "'01'", "'27'"});
        o.b = "C1";
        break;
      case 14:
        o.kind = Op::ReadEof;
        o.a = "FILEA";
        o.inds = {any(kUserInds)};
        break;
      case 15: {
        o.kind = Op::CompL;
        o.a = numberField(c);
        // `b` is 1 to 3 and `c` at most two higher, so they span one to three numbers, 3 to 5 at
        // the top. The indicators 41, 44 and 47 lie three apart, and data() shows 41 to 49.
        int first = 1 + pick(3);
        o.b = std::to_string(first);
        o.c = std::to_string(first + pick(3));
        o.keyword = any(kRelations);
        o.inds = {any(std::vector<std::string>{"41", "44", "47"})};
        break;
      }
      default: {
        // EXSR of a subroutine that cannot come back to the caller.
        int limit = c.inSubroutine ? c.subroutine : static_cast<int>(p_.subroutines.size());
        // In a subroutine the limit is its own index: SUBB can reach SUBA, SUBA reaches none, so
        // there is no recursion at run time. With nothing to call, another operation is drawn
        // instead.
        if (limit <= 0 || c.inMember) return operation(c);
        o.kind = Op::Exsr;
        o.a = p_.subroutines[static_cast<size_t>(pick(limit))].name;
        break;
      }
    }
    // A Mult qualifies only with `half` set. One in four of the operations that qualify becomes
    // fixed, with none to two conditions. Such an operation then stands as a statement of its own:
    // andDo draws again, ELSE and LOOP go without.
    bool fixedForm = o.kind != Op::ReadEof && o.kind != Op::ExcptInd && o.kind != Op::CompL &&
                     !o.range && !c.inMember && !(o.kind == Op::Mult && !o.half);
    if (fixedForm && chance(4)) {
      o.fixed = true;
      int n = pick(3);
      for (const std::string& i : someOf(kUserInds, n)) o.conds.push_back({chance(3), i});
    }
    return o;
  }

  // ------------------------------------------------------------ conditions

  Atom indicatorAtom() {
    Atom a;
    a.kind = Atom::Indicators;
    int n = chance(3) ? 2 : 1;
    for (const std::string& i : someOf(kUserInds, n)) a.inds.push_back({chance(3), i});
    if (n == 1) a.style = pick(3);
    // Style 2 remains only together with `negated`: a plain 11 becomes negated and keeps the
    // style, while a negated 11 becomes plain and falls back to style 0 on the next line.
    if (a.style == 2) a.inds[0].negated = !a.inds[0].negated;  // -OFF reads as N
    if (a.style == 2 && !a.inds[0].negated) a.style = 0;
    return a;
  }

  // One record of a condition that tests something other than indicators. With `lokupIndex` false
  // a LOKUP never gets the index IX; doStatement asks for this in its conditions.
  Atom otherAtom(const Context& c, bool lokupIndex) {
    Atom a;
    switch (pick(7)) {
      case 0:
      case 1:
        a.kind = Atom::Relation;
        a.a = numberField(c);
        a.keyword = any(kRelations);
        a.b = numberValue(c);
        break;
      case 2:
        if (chance(2)) {
          a.kind = Atom::Relation;
          a.a = "S1";
          a.keyword = any(kRelations);
          a.b = charLiteral();
        } else {
          a.kind = Atom::Testz;
          a.b = "S1";
          a.keyword = any(std::vector<std::string>{"Y", "NY", "X", "NX", "Z", "NZ"});
        }
        break;
      case 3:
        a.kind = Atom::Read;
        a.b = "FILEA";
        a.keyword = chance(2) ? "EOF" : "NEOF";
        break;
      case 4:
        a.kind = Atom::Chain;
        // CUST holds the keys 1 and 3, so of the literals 0 to 4 two are found and three are not.
        a.a = chance(2) ? numberField(c) : std::to_string(pick(5));
        a.b = "CUST";
        a.keyword = chance(2) ? "F" : "NF";
        break;
      case 5:
        a.kind = Atom::Lokup;
        a.a = numberField(c);
        a.b = "ARR";
        a.keyword = any(std::vector<std::string>{"EQ", "GT", "LT", "GE", "LE", "NF"});
        if (lokupIndex && chance(2)) a.index = "IX";
        break;
      default:
        a.kind = Atom::Testb;
        a.a = any(std::vector<std::string>{"'0'", "'1'", "'2'", "'01'", "'12'"});
        a.b = "C1";
        a.keyword = any(std::vector<std::string>{"ON", "OFF", "MIXED", "NON", "NOFF", "NMX"});
        break;
    }
    return a;
  }

  // A condition; `first` allows FIRST on its first record.
  // A CASE finds an indicator condition on its own record only when it is
  // written with -ON or -OFF.
  Condition caseCondition(const Context& c) {
    Condition cond = condition(c, true);
    // condition() gives at least one atom, so the head exists. Just the head is changed, and just
    // from style 0: a single negated 11 gets style 2, a plain 11 or a pair gets style 1.
    Atom& head = cond.atoms[0];
    if (head.kind == Atom::Indicators && head.style == 0) {
      head.style = head.inds.size() == 1 && head.inds[0].negated ? 2 : 1;
    }
    return cond;
  }

  Condition condition(const Context& c, bool first, bool lokupIndex = true) {
    Condition cond;
    // One record half of the time, two a third and three a sixth.
    int records = chance(2) ? 1 : (chance(3) ? 3 : 2);
    // Decided once for the whole condition, so indicator records are not mixed with other tests.
    bool indicators = chance(3);
    for (int i = 0; i < records; ++i) {
      // One entry fewer than there are atoms: entry i - 1 belongs between records i - 1 and i.
      if (i) cond.andNext.push_back(chance(2));
      if (i == 0 && first && chance(6)) {
        Atom f;
        f.kind = Atom::First;
        // A name is removed from its pool when used, so no two FIRSTs in a program share one. An
        // indicator condition gets a FIRST only as its single record. If that fails or the pool is
        // empty, an ordinary atom is added below.
        if (indicators && records == 1 && !firstInds_.empty()) {
          f.a = firstInds_.back();
          firstInds_.pop_back();
          cond.atoms.push_back(f);
          continue;
        }
        if (!indicators && !firstBits_.empty()) {
          f.a = firstBits_.back();
          firstBits_.pop_back();
          cond.atoms.push_back(f);
          continue;
        }
      }
      cond.atoms.push_back(indicators ? indicatorAtom() : otherAtom(c, lokupIndex));
    }
    return cond;
  }

  // A record after the first may be guarded by three lines more.
  static int storedLines(const Condition& c) {
    // A READ, or a LOKUP with an index, counts two lines and any other atom one. Outside the
    // indicator form, three are added for each further record: a READ and a relation make 2 + 1 +
    // 3 = 6. The condition must have at least one atom.
    int n = 0;
    for (const Atom& a : c.atoms)
      n += (a.kind == Atom::Read || (a.kind == Atom::Lokup && !a.index.empty())) ? 2 : 1;
    if (!c.indicatorForm()) n += 3 * static_cast<int>(c.atoms.size() - 1);
    return n;
  }

  std::optional<Op> andDo(const Context& c) {
    // Present a quarter of the time. A fixed-form operation is drawn again until one comes that is
    // not fixed.
    if (!chance(4)) return std::nullopt;
    Op o = operation(c);
    while (o.fixed) o = operation(c);
    return o;
  }

  // ------------------------------------------------------------ statements

  Body body(const Context& c, int n) {
    // Gives fewer than `n` statements, or none, when the budget runs out, so an empty body is a
    // normal result for the callers.
    Body b;
    for (int i = 0; i < n && budget_ > 0; ++i) statement(c, b);
    return b;
  }

  Context inner(const Context& c, char kind, int id = 0) {
    Context in = c;
    // Every kind of block adds to the depth, but only D and L are listed as loops that an exit can
    // name.
    in.depth++;
    in.innermost = kind;
    if (kind == 'D' || kind == 'L') in.loops.push_back({kind, id});
    return in;
  }

  Stmt opStatement(const Context& c) {
    Stmt s;
    s.kind = Stmt::Operation;
    s.op = operation(c);
    return s;
  }

  // One statement; a loop comes with the reset of its guard before it.
  void statement(const Context& c, Body& out) {
    --budget_;
    // At the limit only operations are drawn, which ends the recursion. A member has maxDepth - 2
    // as its base, so its own blocks nest two deep.
    bool deep = c.depth + c.base >= opt_.maxDepth;
    // Of 20 rolls, 8 give an operation, 3 an IF, 2 a SELECT, 1 a LOOP, 2 a DO, 1 an exit-if, 2 an
    // exit and 1 a call. A roll that does not fit its place falls through: 16 outside a loop tries
    // an exit, and where no exit word applies the last line adds an operation.
    int roll = pick(20);
    if (deep || roll < 8) return out.push_back(opStatement(c));
    if (roll < 11) return out.push_back(ifStatement(c));
    if (roll < 13) return out.push_back(selectStatement(c));
    if (roll < 14) return loopStatement(c, out);
    if (roll < 16) return doStatement(c, out);
    if (roll < 17 && (c.innermost == 'D' || c.innermost == 'L')) return out.push_back(exitIf(c));
    if (roll < 19) {
      if (std::optional<Stmt> e = exitStatement(c)) return out.push_back(*e);
    }
    // At most nine blocks nest: three around a call, three in the member,
    // three in the member it calls.
    if (roll == 19 && !c.inMember && !p_.members.empty() && c.storedLines <= 5 && c.depth <= 2)
      return out.push_back(call(static_cast<int>(p_.members.size())));
    // A member may call the first member, which calls none: two deep.
    if (roll == 19 && c.inMember && c.member > 0) return out.push_back(call(1));
    out.push_back(opStatement(c));
  }

  Stmt ifStatement(const Context& c) {
    Stmt s;
    s.kind = Stmt::If;
    Context in = inner(c, 'I');
    int branches = 1 + (chance(2) ? pick(3) : 0);
    for (int i = 0; i < branches; ++i) {
      Branch br;
      br.cond = condition(c, true);
      br.andDo = andDo(c);
      // The first branch asks for one to three statements, a later one for none to two.
      br.body = body(in, pick(3) + (i == 0 ? 1 : 0));
      s.branches.push_back(br);
    }
    if (chance(2)) {
      s.hasElse = true;
      if (chance(4)) {
        Op o = operation(c);
        if (!o.fixed) s.elseOp = o;
      }
      s.elseBody = body(in, pick(3));
    }
    return s;
  }

  Stmt selectStatement(const Context& c) {
    Stmt s;
    s.kind = Stmt::Select;
    Context in = inner(c, 'C');
    // The cast needs the four values of Stmt::Form to be numbered 0 to 3.
    s.form = static_cast<Stmt::Form>(pick(4));
    int cases = 1 + pick(3);
    if (s.form == Stmt::ThreeWay) {
      s.selKeyword = any(std::vector<std::string>{"COMP", "COMP", "TESTB", "TESTZ"});
      std::vector<std::string> outcomes = {"GT", "LT", "EQ"};
      if (s.selKeyword == "COMP") {
        s.selA = numberField(c);
        s.selB = numberValue(c);
      } else if (s.selKeyword == "TESTB") {
        s.selA = any(std::vector<std::string>{"'01'", "'12'", "'0'"});
        s.selB = "C1";
        outcomes = {"OFF", "MIXED", "ON"};
      } else {
        s.selB = "S1";
        outcomes = {"Y", "X", "Z"};
      }
      // someOf repeats nothing, so an outcome has at most one case. This form returns below and
      // gets no default.
      for (const std::string& o : someOf(outcomes, cases)) {
        Case k;
        k.outcome = o;
        k.body = body(in, pick(3));
        s.cases.push_back(k);
      }
      return s;
    }
    // With nine or more lines kept, the SELECT falls back to the form that adds none. Otherwise
    // the condition form always has room for its first case, so a SELECT is not left without
    // cases.
    if (s.form != Stmt::RpgForm && s.form != Stmt::ThreeWay && in.storedLines >= 9)
      s.form = Stmt::RpgForm;
    if (s.form == Stmt::ValueForm) {
      ++in.storedLines;  // the SELECT's comparison is kept for the branch table
      s.selA = numberField(c);
      s.selKeyword = chance(2) ? "EQ" : any(kRelations);
    }
    for (int i = 0; i < cases; ++i) {
      Case k;
      if (s.form == Stmt::ConditionForm) {
        k.cond = caseCondition(c);
        // With 5 lines kept, a condition of 6 would make 11, so one plain relation replaces it and
        // the count becomes 6. Once 10 are kept not even that fits, and the SELECT ends with the
        // cases it has.
        if (in.storedLines + storedLines(k.cond) > 10) {
          if (in.storedLines >= 10) break;
          Atom plain;
          plain.kind = Atom::Relation;
          plain.a = numberField(c);
          plain.keyword = any(kRelations);
          plain.b = numberValue(c);
          k.cond = Condition{{plain}, {}};
        }
        in.storedLines += storedLines(k.cond);
        k.andDo = andDo(c);
      } else if (s.form == Stmt::ValueForm) {
        int n = 1 + pick(3);
        for (int v = 0; v < n; ++v) k.values.push_back(std::to_string(pick(10)));
      } else {
        int n = 1 + pick(2);
        for (int v = 0; v < n; ++v) {
          std::vector<IndRef> key;
          for (const std::string& ind : someOf(kUserInds, 1 + pick(2)))
            key.push_back({chance(3), ind});
          k.keys.push_back(key);
        }
      }
      k.body = body(in, pick(3));
      s.cases.push_back(k);
    }
    if (chance(2)) {
      s.hasDefault = true;
      // The default may stand at any place among the cases: 0 is before the first, the number of
      // cases is after the last.
      s.defaultAt = static_cast<size_t>(pick(static_cast<int>(s.cases.size()) + 1));
      s.defaultBody = body(in, pick(3));
    }
    return s;
  }

  // A guard makes sure a loop ends: it counts the rounds and leaves after a
  // few, whatever the rest of the body does.
  void guard(Stmt& loop, Body& before) {
    // Call this after the body is drawn and before the loop is added to `before`, so that the
    // reset lands ahead of the loop. The reset is needed because the loop may be entered again,
    // from an outer loop for example.
    std::string g = "G" + std::to_string(++guards_);
    Stmt reset;
    reset.kind = Stmt::Operation;
    reset.op.kind = Op::ZAdd;
    reset.op.a = "0";
    reset.op.b = g;
    before.push_back(reset);
    Stmt count;
    count.kind = Stmt::Operation;
    count.op.kind = Op::Add;
    count.op.a = "1";
    count.op.b = g;
    Stmt leave;
    leave.kind = Stmt::ExitIf;
    leave.target = loop.id;
    // The limit is 2 to 4. With 2, rounds one and two run on, and the third counts to 3 and
    // leaves.
    leave.cond.atoms.push_back({Atom::Relation, g, std::to_string(2 + pick(3)), "GT", "", {}, 0});
    // Counting comes first in the body, so no statement drawn for the loop can jump over it.
    loop.body.insert(loop.body.begin(), {count, leave});
  }

  void loopStatement(const Context& c, Body& out) {
    Stmt s;
    s.kind = Stmt::Loop;
    // The id is set before the body is drawn, because exits inside the body copy it as their
    // target.
    s.id = nextId_++;
    if (chance(4)) {
      Op o = operation(c);
      if (!o.fixed) s.topOp = o;
    }
    s.body = body(inner(c, 'L', s.id), 1 + pick(3));
    guard(s, out);
    out.push_back(s);
  }

  void doStatement(const Context& c, Body& out) {
    Stmt s;
    s.kind = Stmt::Do;
    s.id = nextId_++;
    bool counted = false, literalLimit = true;
    // 0 gives a number of times, 1 a FROM and TO, 2 a condition alone; 3 and 4 are like 0 and 1
    // but get a condition as well half of the time.
    int kind = pick(5);
    if (kind == 0 || kind == 3) {
      counted = true;
      s.times = chance(3) ? numberField(c) : std::to_string(pick(4));
      // A field (N1 or &2) does not start with a digit. Its value is known only at run time and
      // the body may change it, so such a loop gets a guard.
      literalLimit = s.times[0] >= '0' && s.times[0] <= '9';
    } else if (kind == 1 || kind == 4) {
      counted = true;
      // Counting down starts at 3 to 5 and always has a negative step; with a literal end of 0 to
      // 2 it does finish. Counting up starts at 0 to 2 and may leave the step out.
      bool down = chance(3);
      s.from = std::to_string(down ? 3 + pick(3) : pick(3));
      s.to = chance(4) ? numberField(c) : std::to_string(down ? pick(3) : 2 + pick(3));
      literalLimit = s.to[0] >= '0' && s.to[0] <= '9';
      if (down)
        s.by = chance(2) ? "-1" : "-2";
      else if (chance(2))
        s.by = chance(2) ? "1" : "2";
      if (chance(2)) s.usingField = "U" + std::to_string(++counters_);
    }
    if (kind == 2 || (kind >= 3 && chance(2)) || !counted) {
      if (chance(2))
        s.whileCond = condition(c, true, false);
      else
        s.untilCond = condition(c, false, false);
      // An UNTIL condition adds to the stored lines of the body, a WHILE does not. If the UNTIL
      // would pass 10, a WHILE takes its place.
      if (s.untilCond && c.storedLines + storedLines(*s.untilCond) > 10) {
        s.whileCond = condition(c, true, false);
        s.untilCond.reset();
      }
    }
    Context in = inner(c, 'D', s.id);
    if (s.untilCond) in.storedLines += storedLines(*s.untilCond);
    s.body = body(in, 1 + pick(3));
    // A literal count or end stops the loop by itself. A loop run by a condition alone, or up to a
    // field, might not stop.
    if (!counted || !literalLimit) guard(s, out);
    out.push_back(s);
  }

  Stmt exitIf(const Context& c) {
    Stmt s;
    s.kind = Stmt::ExitIf;
    // The caller makes sure that the innermost block is a loop, so the list is not empty and its
    // last entry is that block.
    s.target = c.loops.back().second;
    s.cond = condition(c, true);
    s.andDo = andDo(c);
    return s;
  }

  // Offers the words for the nearest DO and the nearest LOOP, so an exit may also leave an outer
  // loop: in a DO inside a LOOP, EXITLOOP leaves both. Gives nothing at the top level of the main
  // body or of a member.
  std::optional<Stmt> exitStatement(const Context& c) {
    std::vector<std::pair<std::string, int>> words;
    for (auto it = c.loops.rbegin(); it != c.loops.rend(); ++it) {
      if (it->first == 'D') {
        words.push_back({"NEXTDO", it->second});
        words.push_back({"EXITDO", it->second});
        break;
      }
    }
    for (auto it = c.loops.rbegin(); it != c.loops.rend(); ++it) {
      if (it->first == 'L') {
        words.push_back({"NEXTLOOP", it->second});
        words.push_back({"EXITLOOP", it->second});
        break;
      }
    }
    if (c.depth > 0) words.push_back({"EXITALL", 0});
    if (c.inSubroutine) words.push_back({"EXITSR", 0});
    if (words.empty()) return std::nullopt;
    auto [word, target] = any(words);
    Stmt e;
    e.kind = Stmt::Exit;
    e.word = word;
    e.target = target;
    // Inside an IF, so that the exit is taken only sometimes.
    Stmt s;
    s.kind = Stmt::If;
    Branch br;
    br.cond = condition(c, false);
    br.body = body(inner(c, 'I'), pick(2));
    // The exit goes last, so the statement that may be drawn before it is still reached.
    br.body.push_back(e);
    s.branches.push_back(br);
    return s;
  }

  // A call of one of the first `among` members.
  Stmt call(int among) {
    Stmt s;
    s.kind = Stmt::Call;
    s.member = static_cast<size_t>(pick(among));
    const Member& m = p_.members[s.member];
    // A member defined in the source is not called by copy.
    s.byCopy = !m.inSource && chance(2);
    int n = pick(3);
    Context none;
    // The arguments may use &1 and &2 only while a member is being written, where the caller has
    // parameters of its own to pass on.
    none.inMember = inMember_;
    // None, one or two arguments are given. `n` is 1 for a third of the calls, which then leave
    // the second parameter out.
    if (n >= 1) s.params.push_back(numberValue(none));
    if (n >= 2) s.params.push_back(numberField(none));
    return s;
  }

  void member(int i) {
    Member m;
    m.name = i == 0 ? "BUMP" : (i == 1 ? "TALLY" : "MARK");
    m.inSource = i == 1;
    // In the order of the parameters: a number for &1, a field for &2.
    m.defaults = {std::to_string(1 + pick(5)), any(kNumbers)};
    Context c;
    c.inMember = true;
    c.member = i;
    c.base = opt_.maxDepth - 2;
    inMember_ = true;
    c.storedLines = 5;  // a call stands where at most five condition lines are kept
    budget_ = 6;
    m.body = body(c, 1 + pick(3));
    inMember_ = false;
    p_.members.push_back(m);
  }

  // LEVEL statements between the top-level statements: control levels and
  // other work indicators.
  void levels(Body& main) {
    if (!chance(2)) return;
    int n = 1 + pick(2);
    for (int k = 0; k < n; ++k) {
      Stmt l;
      l.kind = Stmt::Level;
      // 0 sets the level alone, 1 the work indicators alone, 2 and 3 both.
      int form = pick(4);
      if (form != 1) {
        l.level = any(std::vector<std::string>{"L1", "L2", "LR", ""});
        l.levelChanged = true;
      }
      if (form != 0)
        l.usingInds = chance(2) ? std::vector<std::string>{"60", "61", "62"}
                                : std::vector<std::string>{"L9", "L8", "L7"};
      if (form == 1) {
        // USING alone blanks the control level.
        l.levelChanged = true;
      }
      // Any place from before the first statement to after the last; a second LEVEL may land next
      // to the first.
      size_t at = static_cast<size_t>(pick(static_cast<int>(main.size()) + 1));
      main.insert(main.begin() + static_cast<long>(at), l);
    }
  }

  // The fields' definitions and first values.
  void init() {
    // These operations carry the field lengths; the ones drawn by operation() leave the length
    // unset.
    auto add = [&](Op::Kind k, const std::string& a, const std::string& b,
                   const std::string& length) {
      Stmt s;
      s.kind = Stmt::Operation;
      s.op.kind = k;
      s.op.a = a;
      s.op.b = b;
      s.op.length = length;
      p_.init.push_back(s);
    };
    for (const std::string& n : kNumbers) add(Op::ZAdd, std::to_string(pick(8)), n, "5.0");
    add(Op::ZAdd, "1.5", "D1", "7.2");
    add(Op::Move, charLiteral(), "S1", "3");
    add(Op::Move, "' '", "C1", "1");
    add(Op::ZAdd, "1", "IX", "3.0");
    add(Op::ZAdd, "0", "CK", "3.0");
    add(Op::Move, "' '", "CN", "3");
    add(Op::ZAdd, "0", "R1", "3.0");
    // Guards and counters are numbered while bodies are drawn, so init() and data() must run after
    // the last body or some fields would be missing.
    for (int g = 1; g <= guards_; ++g) add(Op::ZAdd, "0", "G" + std::to_string(g), "3.0");
    for (int u = 1; u <= counters_; ++u) add(Op::ZAdd, "0", "U" + std::to_string(u), "5.0");
    Stmt on;
    on.kind = Stmt::Operation;
    on.op.kind = Op::SetOn;
    on.op.inds = someOf(kUserInds, pick(4));
    if (!on.op.inds.empty()) p_.init.push_back(on);
  }

  void data() {
    for (const char* l : {"L1", "L2", "LR"})
      if (chance(2)) p_.startOn.push_back(l);
    TestFile a;
    // None to three records, so a READ can meet the end of the file at once.
    int n = pick(4);
    for (int i = 0; i < n; ++i) a.records.push_back({{"R1", std::to_string(1 + pick(9))}});
    p_.files["FILEA"] = a;
    TestFile cust;
    cust.keyField = "CK";
    cust.records = {{{"CK", "1"}, {"CN", "ONE"}}, {{"CK", "3"}, {"CN", "TRE"}}};
    p_.files["CUST"] = cust;
    p_.array = {1, 3, 5, 7, 9};
    p_.shownFields = {"N1", "N2", "N3", "N4", "D1", "S1", "C1", "IX", "CK", "CN", "R1"};
    for (int g = 1; g <= guards_; ++g) p_.shownFields.push_back("G" + std::to_string(g));
    for (int u = 1; u <= counters_; ++u) p_.shownFields.push_back("U" + std::to_string(u));
    p_.shownIndicators = kUserInds;
    for (const char* f : {"51", "52", "53", "54", "55", "56", "57", "58"})
      p_.shownIndicators.push_back(f);
    // The CompL indicators: three numbers from each of 41, 44 and 47.
    for (int i = 41; i <= 49; ++i) p_.shownIndicators.push_back(std::to_string(i));
  }
};

}  // namespace

// The same seed and options give the same program. Of the seeds 1 to 320, 40 take the deeper
// limit; a limit above 8 in the options is kept.
Program generateProgram(uint32_t seed, const GeneratorOptions& options) {
  GeneratorOptions o = options;
  // Every eighth program nests its blocks as deep as they may go: eight
  // levels and the IF around an exit.
  if (seed % 8 == 0) o.maxDepth = std::max(o.maxDepth, 8);
  return Generator(seed, o).program();
}

}  // namespace krv::exec
