#include "driver/translation.h"

#include <cerrno>
#include <utility>

#include "driver/errortext.h"
#include "driver/intermediate.h"
#include "driver/labelcheck.h"
#include "driver/library.h"
#include "driver/outputfile.h"
#include "driver/sourcefile.h"
#include "platform/stopsignal.h"
#include "recfile/haltprompt.h"
#include "scan/processline.h"
#include "scan/scanpass.h"

namespace krv {

std::string Translation::placeKey(const Origin& at, int number) {
  return std::to_string(at.line) + "/" + at.member + "/" + std::to_string(at.memberLine) + "/" +
         std::to_string(number);
}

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
    if (number >= 1 && number <= 9) analysed_.insert(placeKey(at, number));
  };
}

void Translation::watchLogic(LogicPass& p, std::function<Origin()> current) {
  p.errorObserver = [this, current](int number) {
    Origin at = current();
    // A statement in which phase one's analysis found an error still goes to
    // phase two, whose analysis finds the same error again: one fault, said once.
    if (analysed_.count(placeKey(at, number))) return;
    diags.error(at, 200 + number);
    blocks_.addNotes(number, diags);
  };
  p.recordDone = [this, &p, current] { blocks_.recordDone(p, current); };
  p.output = [this, current, inner = std::move(p.output)](std::string_view line) {
    labels_.line(line, current);
    if (inner) inner(line);
  };
}

void Translation::finish() {
  labels_.report(diags);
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

  // A stop signal ends the translation between two records; nothing of it
  // is written, so earlier files stay as they were.
  auto stopped = [&] {
    result.failed = true;
    result.stopped = true;
    result.diags = std::move(t.diags);
    return result;
  };
  if (platform::stopSignal()) return stopped();

  SourceFile source;
  if (SourceProblem problem = source.load(job.source); !problem.reason.empty())
    return fail(job.source + lineSuffix(problem.line), problem.reason);

  ScreenFile quiet(-1);  // the passes' console is not shown in file mode
  std::string libraryFailure;
  HaltPrompt halt = HaltPrompt::failing(quiet, [&](int number, std::string_view, int err) {
    libraryFailure = haltReason(number, err);
  });
  MemberView members;
  if (int status = members.open(job.library))
    return fail(job.libraryName, haltReason(status, errno));

  WholeFile kept;  // the intermediate, when asked for
  if (!job.intermediate.empty())
    if (std::string reason = kept.open(job.intermediate); !reason.empty())
      return fail(job.intermediate, reason);
  WholeFile output;
  if (std::string reason = output.open(job.output); !reason.empty())
    return fail(job.output, reason);

  MemoryIntermediate intermediate;
  ScanState scan(
      quiet,
      [&](const Record& r) {
        intermediate.write(r.text(), Translation::originOf(scan));
        if (!job.intermediate.empty()) kept.line(r.text());
      },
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

  if (platform::stopSignal()) return stopped();

  Origin current;
  LogicPass logic(quiet, [&output](std::string_view line) { output.line(line); });
  t.watchLogic(logic, [&current] { return current; });
  try {
    runRecords(logic, [&](Record& r) { return intermediate.read(r, current); });
  } catch (const EndRun&) {
  }
  if (platform::stopSignal()) return stopped();
  t.finish();

  // The intermediate first: a kept one always belongs to the output beside it.
  if (!job.intermediate.empty())
    if (std::string reason = kept.commit(); !reason.empty()) return fail(job.intermediate, reason);
  if (std::string reason = output.commit(); !reason.empty()) return fail(job.output, reason);
  result.diags = std::move(t.diags);
  return result;
}

}  // namespace krv
