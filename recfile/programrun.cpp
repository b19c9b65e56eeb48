#include "recfile/programrun.h"

#include "platform/stopsignal.h"
#include "recfile/keyedfile.h"

namespace krv::recfile {

void runRecords(const RecordSteps& steps) {
  Record record;
  for (;;) {
    try {
      if (platform::stopSignal()) throw EndRun{};
      if (!steps.next(record)) break;
      steps.handle(record);
    } catch (const SkipRecord&) {
      // Whatever the record left queued or recorded would otherwise go out
      // with the next record, a second time.
      if (steps.abandon) steps.abandon();
    }
  }
  if (!steps.finish) return;
  try {
    steps.finish();
  } catch (const SkipRecord&) {
  }
}

bool runProgram(RunFiles& files, const std::function<void(RunFiles&)>& open,
                const RecordSteps& steps) {
  bool completed = false;
  try {
    open(files);
    runRecords(steps);
    completed = true;
  } catch (const EndRun&) {
  } catch (const SkipRecord&) {
    // Only answers that end the run are offered while files are opened.
  }
  files.closeAll();
  return completed;
}

void haltOnKeyedFailure(HaltPrompt& halt, int status, std::string_view fileName) {
  if (status == 0 || status == KeyedFile::kNotFound) return;
  HaltPrompt::endOrSkip(halt.show(status, fileName, AnswerSet::kEnd));
}

}  // namespace krv::recfile
