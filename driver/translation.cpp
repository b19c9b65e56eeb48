#include "driver/translation.h"

#include <cerrno>
#include <exception>
#include <thread>
#include <utility>

#include "driver/errortext.h"
#include "driver/intermediate.h"
#include "driver/labelcheck.h"
#include "driver/library.h"
#include "driver/outputfile.h"
#include "driver/outputstage.h"
#include "driver/sourcefile.h"
#include "driver/sourcereader.h"
#include "platform/stopsignal.h"
#include "recfile/haltprompt.h"
#include "scan/processline.h"
#include "scan/scanpass.h"

namespace krv::driver {

std::string Translation::placeKey(const Origin& at, int number) {
  return std::to_string(at.line) + "/" + at.member + "/" + std::to_string(at.memberLine) + "/" +
         std::to_string(number);
}

Origin Translation::originOf(const scan::ScanState& s) {
  Origin at;
  placeAt(s, at);
  return at;
}

void Translation::placeAt(const scan::ScanState& s, Origin& at) {
  at.line = s.pass.recordsRead;
  if (s.pass.expanding) {
    at.member.assign(s.members.memberName.trimmed());
    at.memberLine = s.pass.memberSeq;
  } else if (!at.member.empty() || at.memberLine != 0) {
    at.member.clear();
    at.memberLine = 0;
  }
}

void Translation::watchScan(scan::ScanState& s) {
  s.errorObserver = [this, &s](int number, long sourceRecord) {
    Origin at = originOf(s);
    if (sourceRecord != at.line) at = Origin{sourceRecord, {}, 0};
    scanDiags_.error(at, 100 + number);
    if (number >= 1 && number <= 9) analysed_.insert(placeKey(at, number));
  };
}

void Translation::watchLogic(logic::LogicPass& p, std::function<Origin()> current,
                             bool checkLabels) {
  p.errorObserver = [this, current](int number) {
    Origin at = current();
    // A statement in which phase one's analysis found an error still goes to
    // phase two, whose analysis finds the same error again: one fault, said
    // once. Phase one may not have got that far yet, so the match is made
    // when both are done.
    if (number >= 1 && number <= 9) maybeRepeated_.push_back({diags.size(), placeKey(at, number)});
    diags.error(at, 200 + number);
    blocks_.addNotes(number, diags);
  };
  p.recordDone = [this, &p, current] { blocks_.recordDone(p, current); };
  if (!checkLabels) return;
  p.output = [this, current, inner = std::move(p.output)](std::string_view line) {
    labels_.line(line, current);
    if (inner) inner(line);
  };
}

void Translation::mergePasses() {
  Diagnostics merged = std::move(scanDiags_);
  scanDiags_ = {};
  std::size_t repeat = 0;
  merged.append(diags, [this, &repeat](std::size_t i) {
    if (repeat >= maybeRepeated_.size() || maybeRepeated_[repeat].item != i) return false;
    return analysed_.count(maybeRepeated_[repeat++].key) > 0;
  });
  maybeRepeated_.clear();
  merged.fails = std::move(diags.fails);
  diags = std::move(merged);
}

void Translation::finish() {
  mergePasses();
  labels_.report(diags);
  diags.sortByLine();
}

namespace {

// A value on cache lines of its own. The stages' state lies side by side on
// this stack and each stage writes its own for every record or line: a
// cache line holding some of two stages' state would pass from one
// processor to the other and back all the time.
template <typename T>
struct alignas(kLineBytes) OwnLines {
  T value;
};

// Phase one's state, on cache lines of its own (see OwnLines).
struct alignas(kLineBytes) PhaseOneState {
  template <typename... Args>
  explicit PhaseOneState(Args&&... args) : scan(std::forward<Args>(args)...) {}
  scan::ScanState scan;
  Origin placed;  // where the record phase one hands on came from
};

// Phase one's thread, joined whatever way phase two's side is left: when
// phase two stopped early, the records still coming are dropped.
class PhaseOne {
 public:
  PhaseOne(RecordPipe& pipe, std::function<void()> run) : pipe_(pipe) {
    thread_ = std::thread([this, run = std::move(run)] {
      try {
        run();
      } catch (...) {
        fault_ = std::current_exception();
      }
      pipe_.close();
    });
  }
  PhaseOne(const PhaseOne&) = delete;
  PhaseOne& operator=(const PhaseOne&) = delete;
  ~PhaseOne() { join(); }

  // Waits for phase one; a failure it threw is thrown here.
  void finish() {
    join();
    if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
  }

 private:
  void join() {
    if (!thread_.joinable()) return;
    pipe_.cancel();
    thread_.join();
  }

  RecordPipe& pipe_;
  std::thread thread_;
  std::exception_ptr fault_;
};

}  // namespace

FileResult translateFile(const FileJob& job) {
  FileResult result;
  Translation t;
  OwnLines<SourceFile> sourceLines;  // read on a thread of its own (see OwnLines)
  SourceFile& source = sourceLines.value;
  auto fail = [&](const std::string& name, const std::string& reason) {
    t.diags.failure(name, reason);
    result.failed = true;
    result.diags = std::move(t.diags);
    return std::move(result);
  };
  // A bad line of the source refuses the whole file, before any other
  // failure and without any of the errors found in the lines before it.
  auto sourceFailed = [&] { return !source.problem().reason.empty(); };
  auto refused = [&] {
    t.diags = {};
    return fail(job.source + lineSuffix(source.problem().line), source.problem().reason);
  };
  auto failAfterSource = [&](const std::string& name, const std::string& reason) {
    source.check();
    return sourceFailed() ? refused() : fail(name, reason);
  };

  // A stop signal ends the translation between two records; nothing of it
  // is written, so earlier files stay as they were.
  auto stopped = [&] {
    result.failed = true;
    result.stopped = true;
    result.diags = std::move(t.diags);
    return std::move(result);
  };
  if (platform::stopSignal()) return stopped();

  if (std::string reason = source.open(job.source); !reason.empty())
    return fail(job.source, reason);

  // Each pass has a console of its own, as they run at the same time; in
  // file mode neither is shown.
  recfile::ScreenFile scanConsole(-1), logicConsole(-1);
  std::string libraryFailure;
  recfile::HaltPrompt halt = recfile::HaltPrompt::failing(
      scanConsole,
      [&](int number, std::string_view, int err) { libraryFailure = haltReason(number, err); });
  MemberView members;
  if (int status = members.open(job.library))
    return failAfterSource(job.libraryName, haltReason(status, errno));

  WholeFile kept;  // the intermediate, when asked for
  if (!job.intermediate.empty())
    if (std::string reason = kept.open(job.intermediate); !reason.empty())
      return failAfterSource(job.intermediate, reason);
  WholeFile output;
  if (std::string reason = output.open(job.output); !reason.empty())
    return failAfterSource(job.output, reason);

  // Phase one on a thread of its own, phase two on this one, and the output
  // and its label check on a third; the records and the lines pass between
  // them in memory.
  RecordPipe pipe;
  const Origin before;  // before the first record
  const Origin* current = &before;
  OutputStage written(output, t.labels(), current);
  PhaseOneState one(
      scanConsole,
      [&](std::string_view text) {
        Translation::placeAt(one.scan, one.placed);
        pipe.write(text, one.placed);
        if (!job.intermediate.empty()) kept.line(text);
      },
      [&](std::string_view key, std::string& record) {
        int status = members.read(key, record);
        if (status == recfile::KeyedFile::kFound) return true;
        if (status != recfile::KeyedFile::kNotFound)
          recfile::HaltPrompt::endOrSkip(
              halt.show(status, job.libraryName, recfile::AnswerSet::kEnd));
        return false;
      },
      [&](std::string_view record, bool) { members.write(record); });
  scan::ScanState& scan = one.scan;
  t.watchScan(scan);

  logic::LogicPass logic(logicConsole, {});
  logic.lineStage = &written;
  t.watchLogic(
      logic, [&current] { return *current; }, false);
  {
    PhaseOne phaseOne(pipe, [&] {
      SourceReader reading(source);
      try {
        scan::startRun(scan, scan::runDateText());
        scan::runSource(scan, [&](recfile::Record& r) { return reading.next(r); });
      } catch (const recfile::EndRun&) {
      }
      reading.finish();
      members.close();
    });
    try {
      logic::runRecords(logic, [&](recfile::Record& r) {
        written.record();
        return pipe.read(r, current);
      });
    } catch (const recfile::EndRun&) {
    }
    // Phase one goes on to its end even when phase two stopped early, so
    // that every error it finds is still said.
    phaseOne.finish();
  }
  written.finish();
  if (sourceFailed()) return refused();
  if (!libraryFailure.empty()) {
    // As when phase one ends at the failure: its errors so far, and no
    // phase two.
    t.diags = {};
    t.mergePasses();
    return failAfterSource(job.libraryName, libraryFailure);
  }
  if (platform::stopSignal()) return stopped();

  // The intermediate first: a kept one always belongs to the output beside
  // it. The files are closed and renamed while the label check's errors
  // are put in order here, and the files they replace are freed while the
  // report is made.
  std::string keptFailure, outputFailure;
  {
    std::jthread committing([&] {
      if (!job.intermediate.empty()) keptFailure = kept.commit();
      if (keptFailure.empty()) outputFailure = output.commit();
    });
    t.finish();
  }
  result.replaced = ReleasedFiles({kept.takeReplaced(), output.takeReplaced()});
  if (!keptFailure.empty()) return fail(job.intermediate, keptFailure);
  if (!outputFailure.empty()) return fail(job.output, outputFailure);
  result.diags = std::move(t.diags);
  return result;
}

}  // namespace krv::driver
