/*
 * Loads fixed-column calculation lines into steps and runs them on a Machine. The constructor
 * parses every line once, merges conditioning lines into the operation they lead to, and keeps the
 * first error for run() to report. run() defines the result fields, then runRegion() walks the
 * main steps, and execute() returns the index of the next step. EXSR makes execute() call
 * runRegion() again for the subroutine, with the same step counter and call stack.
 */
#include "tests/exec/interpreter.h"

#include <string_view>

namespace krv::exec {
namespace {

// Not a RunError, so it passes the handler in runRegion() that adds line numbers, and run() can
// tell it from a failed operation.
struct StepLimitReached {};

// Columns count from 1 and both ends are included. A short line reads as if padded with blanks,
// and blanks are trimmed at both ends, so an empty result means a blank entry.
std::string column(const std::string& line, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) {
    size_t i = static_cast<size_t>(c - 1);
    out += i < line.size() ? line[i] : ' ';
  }
  size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = out.find_last_not_of(' ');
  return out.substr(b, e - b + 1);
}

// Columns 9-17: three entries of "N" or blank and a two-character indicator.
std::vector<Conditioning> conditioning(const std::string& line) {
  std::vector<Conditioning> out;
  // Entries start at columns 9, 12 and 15. "N10" in columns 9-11 gives indicator 10, negated.
  for (int c = 9; c <= 15; c += 3) {
    std::string ind = column(line, c + 1, c + 2);
    std::string n = column(line, c, c);
    if (ind.empty()) {
      if (!n.empty()) throw RunError{"N without an indicator"};
      continue;
    }
    if (ind.size() != 2) throw RunError{"bad conditioning indicator '" + ind + "'"};
    if (!n.empty() && n != "N") throw RunError{"bad conditioning entry"};
    out.push_back({n == "N", ind});
  }
  return out;
}

// L0 and SR are not included. The constructor accepts them separately, and allowed() tests no
// indicator for them.
bool isLevelIndicator(const std::string& level) {
  return level == "LR" ||
         (level.size() == 2 && level[0] == 'L' && level[1] >= '1' && level[1] <= '9');
}

}  // namespace

Interpreter::Interpreter(const std::vector<std::string>& lines) {
  // The groups are alternatives, and the entries within one must all hold. A line with 10, an AN
  // line with 11 and an OR line with 12 give {10, 11} or {12}.
  std::vector<std::vector<Conditioning>> groups;
  std::string groupLevel;
  bool pending = false;
  try {
    for (size_t n = 0; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      int lineNumber = static_cast<int>(n + 1);
      if (line.rfind("**", 0) == 0) break;  // the table section
      if (column(line, 6, 6) != "C") {
        if (pending) throw RunError{"conditioning line without an operation"};
        continue;
      }
      // A comment line may stand between conditioning lines, as it leaves pending untouched.
      if (line.size() >= 7 && line[6] == '*') continue;
      std::string level = column(line, 7, 8);
      std::vector<Conditioning> conds = conditioning(line);
      if (level == "AN" || level == "OR") {
        if (!pending) throw RunError{level + " line without a line before it to continue"};
        if (level == "AN")
          groups.back().insert(groups.back().end(), conds.begin(), conds.end());
        else
          groups.push_back(conds);
      } else {
        if (pending) throw RunError{"conditioning line without an operation"};
        if (!level.empty() && level != "SR" && level != "L0" && !isLevelIndicator(level))
          throw RunError{"bad control level '" + level + "'"};
        // There is one group even without conditions. It is then empty, and allowed() lets an
        // empty group pass, so the operation runs.
        groups.assign(1, conds);
        // The level comes from the first line of the set, since on later ones AN or OR fills those
        // columns.
        groupLevel = level;
      }
      CalcStep s;
      s.operation = column(line, 28, 32);
      if (s.operation.empty()) {
        pending = true;
        continue;
      }
      pending = false;
      s.lineNumber = lineNumber;
      s.text = line;
      s.level = groupLevel;
      s.groups = groups;
      s.factor1 = column(line, 18, 27);
      s.factor2 = column(line, 33, 42);
      s.result = column(line, 43, 48);
      std::string len = column(line, 49, 51);
      std::string dec = column(line, 52, 52);
      s.hasLength = !len.empty();
      if (s.hasLength) {
        for (char c : len)
          if (c < '0' || c > '9') throw RunError{"bad field length '" + len + "'"};
        // Three columns, checked to be digits, so the value is at most 999.
        s.length = std::stoi(len);
      }
      s.hasDecimals = !dec.empty();
      if (s.hasDecimals) {
        if (dec[0] < '0' || dec[0] > '9') throw RunError{"bad decimal positions"};
        s.decimals = dec[0] - '0';
      }
      std::string h = column(line, 53, 53);
      if (!h.empty() && h != "H") throw RunError{"bad half-adjust column"};
      s.halfAdjust = h == "H";
      s.resulting = {column(line, 54, 55), column(line, 56, 57), column(line, 58, 59)};
      steps_.push_back(s);
      groups.clear();
    }
    if (pending) throw RunError{"conditioning line without an operation at the end"};
  } catch (const RunError& e) {
    // Steps parsed before the bad line stay in steps_, but run() raises this error before using
    // them.
    loadError_ = e.message;
  }
  // The main calculations end at the first BEGSR, or at the last step if there is none.
  mainEnd_ = steps_.size();
  for (size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].operation == "BEGSR") {
      mainEnd_ = i;
      break;
    }
  }
}

// Index of the nearest BEGSR at or before the step. The 0 for none is not told apart from a BEGSR
// at 0, so ask only for steps from mainEnd_ on.
size_t Interpreter::regionStart(size_t at) const {
  for (size_t i = at + 1; i-- > 0;) {
    if (steps_[i].operation == "BEGSR") return i;
  }
  return 0;
}

size_t Interpreter::findTarget(const std::string& label, size_t from) const {
  if (label.empty()) throw RunError{"GOTO without a label"};
  size_t found = steps_.size();
  // Goes through all steps even after a match, to catch a label defined twice. An ENDSR with a
  // label is a valid target too, and a jump there leaves the subroutine.
  for (size_t i = 0; i < steps_.size(); ++i) {
    const CalcStep& s = steps_[i];
    if ((s.operation == "TAG" || s.operation == "ENDSR") && s.factor1 == label) {
      if (found != steps_.size()) throw RunError{"label " + label + " defined twice"};
      found = i;
    }
  }
  if (found == steps_.size()) throw RunError{"GOTO " + label + ": no such TAG"};
  // Each run of a region works between fixed bounds, so a jump must stay in its region. With
  // mainEnd_ at 5, a GOTO at step 2 to a label at step 7 is refused.
  bool inMainFrom = from < mainEnd_, inMainTo = found < mainEnd_;
  if (inMainFrom != inMainTo || (!inMainFrom && regionStart(from) != regionStart(found)))
    throw RunError{"GOTO " + label + " leaves its subroutine or the main calculations"};
  return found;
}

size_t Interpreter::findSubroutine(const std::string& name) const {
  for (size_t i = 0; i < steps_.size(); ++i)
    if (steps_[i].operation == "BEGSR" && steps_[i].factor1 == name) return i;
  throw RunError{"EXSR " + name + ": no such subroutine"};
}

bool Interpreter::allowed(const CalcStep& s, const Machine& m) const {
  if (isLevelIndicator(s.level) && !m.indicator(s.level)) return false;
  for (const auto& group : s.groups) {
    bool all = true;
    for (const Conditioning& c : group) {
      // Equality means the entry fails: the indicator is on but negated, or off and not negated.
      if (m.indicator(c.indicator) == c.negated) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return s.groups.empty();
}

void Interpreter::runRegion(Machine& m, size_t pc, size_t end, long& steps, long limit,
                            std::vector<std::string>& callStack) {
  while (pc < end) {
    // The counter is shared with nested calls, so the limit covers the whole run. With a limit of
    // 100, the 101st step throws.
    if (++steps > limit) throw StepLimitReached{};
    const CalcStep& s = steps_[pc];
    const std::string& op = s.operation;
    // TAG, BEGSR and ENDSR are handled before allowed(), so conditions on them have no effect.
    if (op == "TAG") {
      ++pc;
      continue;
    }
    if (op == "BEGSR") throw RunError{"BEGSR reached without EXSR"};
    if (op == "ENDSR") {
      if (callStack.empty()) throw RunError{"ENDSR reached outside a subroutine"};
      return;
    }
    if (!allowed(s, m)) {
      ++pc;
      continue;
    }
    try {
      pc = execute(m, pc, steps, limit, callStack);
    } catch (const RunError& e) {
      // An error from inside a subroutine already names its line. Passing it on as it is keeps the
      // EXSR line from being put in front.
      if (e.message.rfind("line ", 0) == 0) throw;
      throw RunError{"line " + std::to_string(s.lineNumber) + " (" + s.text + "): " + e.message};
    }
  }
}

size_t Interpreter::execute(Machine& m, size_t pc, long& steps, long limit,
                            std::vector<std::string>& callStack) {
  {
    const CalcStep& s = steps_[pc];
    const std::string& op = s.operation;
    const std::string& f1 = s.factor1;
    const std::string& f2 = s.factor2;
    const std::string& res = s.result;
    const Resulting& ind = s.resulting;
    if (op == "GOTO") {
      return findTarget(f2, pc);
    }
    if (op == "EXSR") {
      // The stack holds the subroutines not yet finished, so a call back through another one is
      // refused as well as a direct one.
      for (const std::string& name : callStack)
        if (name == f2) throw RunError{"EXSR " + f2 + " calls itself"};
      size_t start = findSubroutine(f2);
      size_t stop = start + 1;
      while (stop < steps_.size() && steps_[stop].operation != "ENDSR") {
        if (steps_[stop].operation == "BEGSR") throw RunError{"BEGSR " + f2 + " has no ENDSR"};
        ++stop;
      }
      if (stop == steps_.size()) throw RunError{"BEGSR " + f2 + " has no ENDSR"};
      callStack.push_back(f2);
      // The region includes the ENDSR, where runRegion() returns. The stack is not popped if it
      // throws, which does no harm as the error ends the run.
      runRegion(m, start + 1, stop + 1, steps, limit, callStack);
      callStack.pop_back();
      return pc + 1;
    }
    if (op == "ADD") {
      m.add(f1, f2, res, s.halfAdjust, ind);
    } else if (op == "SUB") {
      m.sub(f1, f2, res, s.halfAdjust, ind);
    } else if (op == "Z-ADD" || op == "Z-SUB") {
      m.zadd(f2, res, s.halfAdjust, ind, op == "Z-SUB");
    } else if (op == "MULT") {
      m.mult(f1, f2, res, s.halfAdjust, ind);
    } else if (op == "DIV") {
      m.div(f1, f2, res, s.halfAdjust, ind);
    } else if (op == "MOVE" || op == "MOVEL") {
      m.move(f2, res, op == "MOVEL", ind);
    } else if (op == "COMP") {
      m.comp(f1, f2, ind);
    } else if (op == "SETON" || op == "SETOF") {
      for (const std::string* i : {&ind.hi, &ind.lo, &ind.eq}) m.setIndicator(*i, op == "SETON");
    } else if (op == "EXCPT") {
      m.excpt(f2);
    } else if (op == "READ") {
      m.readFile(f2, ind);
    } else if (op == "CHAIN") {
      m.chain(f1, f2, ind);
    } else if (op == "LOKUP") {
      m.lokup(f1, f2, res, ind);
    } else if (op == "TESTB") {
      m.testb(f2, res, ind);
    } else if (op == "BITON" || op == "BITOF") {
      m.bits(f2, res, op == "BITON");
    } else if (op == "TESTZ") {
      m.testz(res, ind);
    } else {
      throw RunError{"operation " + op + " is not one the interpreter runs"};
    }
    return pc + 1;
  }
}

RunResult Interpreter::run(Machine& machine, long stepLimit) {
  RunResult r;
  size_t at = 0;
  try {
    if (!loadError_.empty()) throw RunError{loadError_};
    // Fields are defined in a pass of their own, so a step can use a field whose length is given
    // only on a later line or in a subroutine.
    for (at = 0; at < steps_.size(); ++at) {
      const CalcStep& s = steps_[at];
      if (s.hasLength && !s.result.empty())
        machine.define(s.result, s.hasDecimals, s.length, s.decimals);
    }
    std::vector<std::string> callStack;
    // r.steps is counted by reference, so the result holds the count even when the run stops
    // early.
    runRegion(machine, 0, mainEnd_, r.steps, stepLimit, callStack);
  } catch (const RunError& e) {
    r.ok = false;
    r.error = e.message;
  } catch (const StepLimitReached&) {
    r.ok = false;
    r.stepLimit = true;
    r.error = "step limit reached";
  }
  return r;
}

}  // namespace krv::exec
