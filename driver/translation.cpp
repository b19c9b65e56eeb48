#include "driver/translation.h"

#include <utility>

#include "driver/errortext.h"
#include "driver/intermediate.h"
#include "driver/labelcheck.h"
#include "driver/library.h"
#include "driver/outputfile.h"
#include "driver/sourcefile.h"
#include "recfile/haltprompt.h"
#include "scan/processline.h"
#include "scan/scanpass.h"

namespace krv {

Origin Translation::originOf(const ScanState& s) {
  Origin at;
  at.line = s.pass.recordsRead;
  if (s.pass.expanding) {
    at.member = std::string(s.members.memberName.trimmed());
    at.memberLine = s.pass.memberSeq;
  }
  return at;
}

void Translation::watchScan(ScanState& s) {
  s.errorObserver = [this, &s](int number, long sourceRecord) {
    Origin at = originOf(s);
    if (sourceRecord != at.line) at = Origin{sourceRecord, {}, 0};
    diags.error(at, 100 + number);
  };
}

void Translation::watchLogic(LogicPass& p, std::function<Origin()> current) {
  p.errorObserver = [this, current](int number) {
    diags.error(current(), 200 + number);
    blocks_.addNotes(number, diags);
  };
  p.recordDone = [this, &p, current] { blocks_.recordDone(p, current()); };
  p.output = [this, current, inner = std::move(p.output)](std::string_view line) {
    output.emplace_back(trimBlanks(line));
    outputOrigins.push_back(current());
    if (inner) inner(line);
  };
}

void Translation::finish() {
  checkLabels(output, outputOrigins, diags);
  diags.sortByLine();
}

FileResult translateFile(const FileJob& job) {
  FileResult result;
  Translation t;
  auto fail = [&](const std::string& name, const std::string& reason) {
    t.diags.failure(name, reason);
    result.failed = true;
    result.diags = std::move(t.diags);
    return result;
  };

  SourceFile source;
  if (SourceProblem problem = source.load(job.source); !problem.reason.empty())
    return fail(job.source + (problem.line ? ":" + std::to_string(problem.line) : ""),
                problem.reason);

  ScreenFile quiet(-1);  // the passes' console is not shown in file mode
  std::string libraryFailure;
  HaltPrompt halt = HaltPrompt::failing(quiet, [&](int number, std::string_view, int err) {
    libraryFailure = haltReason(number, err);
  });
  MemberView members;
  if (int status = members.open(job.library)) return fail(job.libraryName, haltReason(status, 0));

  MemoryIntermediate intermediate;
  ScanState scan(
      quiet, [&](const Record& r) { intermediate.write(r.text(), Translation::originOf(scan)); },
      [&](std::string_view key, std::string& record) {
        int status = members.read(key, record);
        if (status == KeyedFile::kFound) return true;
        if (status != KeyedFile::kNotFound)
          HaltPrompt::endOrSkip(halt.show(status, job.libraryName, AnswerSet::End));
        return false;
      },
      [&](std::string_view record, bool) { members.write(record); });
  t.watchScan(scan);
  try {
    startRun(scan, runDateText());
    runSource(scan, [&](Record& r) { return source.next(r); });
  } catch (const EndRun&) {
  }
  members.close();
  if (!libraryFailure.empty()) return fail(job.libraryName, libraryFailure);

  Origin current;
  LogicPass logic(quiet, {});
  t.watchLogic(logic, [&current] { return current; });
  runRecords(logic, [&](Record& r) { return intermediate.read(r, current); });
  t.finish();

  if (!job.intermediate.empty())
    if (std::string reason = writeWhole(job.intermediate, intermediate.lines()); !reason.empty())
      return fail(job.intermediate, reason);
  if (std::string reason = writeWhole(job.output, t.output); !reason.empty())
    return fail(job.output, reason);
  result.diags = std::move(t.diags);
  return result;
}

}  // namespace krv
