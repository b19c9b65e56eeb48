/*
 * Puts a program through two runs and compares them. translate() writes the source and library
 * records to a scratch directory, runs copyexs and then the two passes there, and reads back their
 * output before the directory is deleted. check() runs that output through the interpreter and the
 * program itself through runDirectly(), on two machines set up alike, and compares end state and
 * trace. reduce() calls check() again and again on smaller copies of a failing program.
 */
#include "tests/exec/harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/exec/interpreter.h"

namespace krv::exec {
namespace {

namespace fs = std::filesystem;

void writeRecords(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

// Splits at CR LF, keeps a last record without a terminator and drops a record that is just the
// byte 1A: "A\r\n\x1a" gives the one record "A". A file that cannot be opened gives an empty list.
std::vector<std::string> readRecords(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line != "\x1a") lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A scratch directory that goes away with the object.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "krvexecXXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern needs a writable buffer and is a real path
    // only after the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  ~Scratch() {
    // With an error code a failed removal does not throw, which in a destructor would end the test
    // process.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

bool runProgram(const fs::path& dir, const std::string& program, const std::string& console) {
  // The cd comes first, so the console file lands in the scratch directory, and a relative program
  // path would be looked up from there too.
  std::string command =
      "cd '" + dir.string() + "' && '" + program + "' >" + console + " 2>&1 </dev/null";
  return std::system(command.c_str()) == 0;
}

std::string numbered(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Room for the 20 digits of the largest 64-bit number, the two characters after it and the
    // terminator.
    char n[24];
    std::snprintf(n, sizeof n, "%4zu| ", i + 1);
    out += n + lines[i] + "\n";
  }
  return out;
}

std::string userState(const Program& p, const Machine& m) {
  // The lists of what to show are set on a copy, so the machine that ran stays as it was.
  Machine shown = m;
  shown.shownFields = p.shownFields;
  shown.shownIndicators = p.shownIndicators;
  return shown.snapshot();
}

}  // namespace

std::string listing(const Program& p) {
  std::string out = "SOURCE.DAT:\n" + numbered(p.sourceLines());
  out += "COPYIN.DAT:\n" + numbered(p.copyinLines());
  out += "indicators on at the start:";
  for (const std::string& i : p.startOn) out += " " + i;
  out += "\nFILEA records:";
  for (const Record& r : p.files.at("FILEA").records) out += " " + r[0].second;
  return out + "\n";
}

Translation translate(const Program& p, const std::string& binDir) {
  Translation t;
  Scratch s;
  writeRecords(s.dir / "COPYIN.DAT", p.copyinLines());
  writeRecords(s.dir / "SOURCE.DAT", p.sourceLines());
  if (!runProgram(s.dir, binDir + "/copyexs", "console0")) {
    t.problem = "copyexs failed";
    return t;
  }
  std::error_code ec;
  // The passes run after the copyexs output has its new names. A rename that fails is not reported
  // here, and the passes are started all the same.
  fs::rename(s.dir / "COPYO.DBF", s.dir / "MACROS.DBF", ec);
  fs::rename(s.dir / "COPYO.NDX", s.dir / "MACROS.NDX", ec);
  if (!runProgram(s.dir, binDir + "/krvscan", "console1") ||
      !runProgram(s.dir, binDir + "/krvlogic", "console2")) {
    t.problem = "a pass failed";
    return t;
  }
  t.rpgpgm = readRecords(s.dir / "RPGPGM.DAT");
  t.output = readRecords(s.dir / "OUTPUT.DAT");
  // A pass can exit with zero and still have printed an error, so its console text is searched as
  // well. The records are read before this, so that a report can show them.
  for (const char* console : {"console1", "console2"}) {
    std::string text = readText(s.dir / console);
    size_t e = text.find("ERROR ");
    if (e != std::string::npos) {
      // The search for a line start begins two characters before the match, so when "ERROR " opens
      // a line, the line above it is quoted too. The quote ends three characters after "ERROR ".
      size_t from = text.rfind('\n', e > 2 ? e - 2 : 0);
      from = from == std::string::npos ? 0 : from + 1;
      t.problem = std::string(console) + " reports: " + text.substr(from, e + 9 - from);
      return t;
    }
  }
  t.ok = true;
  return t;
}

Verdict check(const Program& p, const std::string& binDir) {
  Verdict v;
  Translation t = translate(p, binDir);
  if (!t.ok) {
    v.kind = "translation";
    v.report = t.problem + "\n" + listing(p) + "RPGPGM.DAT:\n" + numbered(t.rpgpgm);
    return v;
  }
  Machine translated, direct;
  p.setUp(translated);
  p.setUp(direct);
  RunResult run = Interpreter(t.output).run(translated);
  Meaning meant = runDirectly(p, direct);
  std::string diff;
  if (!meant.finished) diff += "the direct run did not finish: " + meant.error + "\n";
  if (!run.ok) diff += "the translation's run: " + run.error + "\n";
  // The first match wins: an error in the direct run outranks a step limit, which outranks an
  // error in the translation's run. The kind is set even when the runs agree, so read it only when
  // same is false.
  v.kind = !meant.error.empty()               ? "meaning"
           : !meant.finished || run.stepLimit ? "limit"
           : !run.ok                          ? "run"
                                              : "differs";
  // End state and trace are compared only if both runs finished. Of the trace just the first
  // difference is reported, and "(none)" stands in for the shorter one.
  if (diff.empty()) {
    std::string a = userState(p, translated), b = userState(p, direct);
    if (a != b) diff += "at the end\n  translation: " + a + "\n  meaning:     " + b + "\n";
    size_t n = std::max(translated.trace.size(), direct.trace.size());
    for (size_t i = 0; i < n; ++i) {
      std::string x = i < translated.trace.size() ? translated.trace[i] : "(none)";
      std::string y = i < direct.trace.size() ? direct.trace[i] : "(none)";
      if (x != y) {
        diff += "event " + std::to_string(i + 1) + "\n  translation: " + x +
                "\n  meaning:     " + y + "\n";
        break;
      }
    }
  }
  v.same = diff.empty();
  if (!v.same) v.report = diff + listing(p) + "OUTPUT.DAT:\n" + numbered(t.output);
  return v;
}

namespace {

// Every body of the program, for trying to take statements out of it.
void bodies(Body& b, std::vector<Body*>& out) {
  // A body comes before the bodies nested in it, in a fixed order, so equal programs give lists
  // that match index by index.
  out.push_back(&b);
  for (Stmt& s : b) {
    for (Branch& br : s.branches) bodies(br.body, out);
    bodies(s.elseBody, out);
    for (Case& c : s.cases) bodies(c.body, out);
    bodies(s.defaultBody, out);
    bodies(s.body, out);
  }
}

std::vector<Body*> allBodies(Program& p) {
  std::vector<Body*> out;
  bodies(p.main, out);
  for (Subroutine& s : p.subroutines) bodies(s.body, out);
  for (Member& m : p.members) bodies(m.body, out);
  return out;
}

}  // namespace

Program reduce(const Program& failing, const std::string& binDir) {
  Program best = failing;
  // A smaller program counts only if it fails in the same way, or the search could drift to a
  // different fault.
  std::string kind = check(failing, binDir).kind;
  auto fails = [&](const Program& p) {
    try {
      Verdict v = check(p, binDir);
      return !v.same && v.kind == kind;
    } catch (const std::exception&) {
      return false;
    }
  };
  bool progress = true;
  int tries = 0;
  while (progress && tries < 400) {
    progress = false;
    std::vector<Body*> list = allBodies(best);
    // The pointers in list lead into best and are stale once best is assigned. Setting progress
    // ends both loops, and the next round builds the list anew.
    for (size_t b = 0; b < list.size() && !progress; ++b) {
      bool member = false;
      for (Member& m : best.members) member = member || &m.body == list[b];
      for (size_t i = list[b]->size(); i-- > 0 && !progress;) {
        if (member && list[b]->size() == 1) break;  // a member must give a line
        Program trial = best;
        // The copy has the same shape as best, so index b finds the same body in it.
        Body& body = *allBodies(trial)[b];
        Stmt removed = body[i];
        body.erase(body.begin() + static_cast<long>(i));
        ++tries;
        if (fails(trial)) {
          best = trial;
          progress = true;
          break;
        }
        // An IF or SELECT may also give way to what it holds.
        if (removed.kind != Stmt::If && removed.kind != Stmt::Select) continue;
        Body inner;
        for (Branch& br : removed.branches)
          inner.insert(inner.end(), br.body.begin(), br.body.end());
        inner.insert(inner.end(), removed.elseBody.begin(), removed.elseBody.end());
        for (Case& c : removed.cases) inner.insert(inner.end(), c.body.begin(), c.body.end());
        // With nothing inside, flattening would repeat the removal just tried.
        if (inner.empty()) continue;
        Program flat = best;
        Body& fb = *allBodies(flat)[b];
        fb.erase(fb.begin() + static_cast<long>(i));
        fb.insert(fb.begin() + static_cast<long>(i), inner.begin(), inner.end());
        ++tries;
        if (fails(flat)) {
          best = flat;
          progress = true;
        }
      }
    }
  }
  return best;
}

}  // namespace krv::exec
