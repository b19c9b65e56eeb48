// The skeleton every program with files and halts shares (krvscan,
// krvlogic, copyex, copyexs): open the files in the program's order, read
// the driving input record by record, act on the halt prompt's answers, run
// the end checks, and close every file in the order opened.
//
//   answer 0   handled where the failure happened; the work goes on
//   answer 1   the record's work is abandoned: `abandon` drops what it left
//              half done (queued lines, the first error), then the next record
//   answer 2/3 the run ends; the files are closed as at the normal end
//
// A stop signal ends the run between two records as answer 2 does.
#pragma once

#include <functional>
#include <string_view>

#include "recfile/haltprompt.h"
#include "recfile/linefile.h"
#include "recfile/runfiles.h"

namespace krv::recfile {

struct RecordSteps {
  std::function<bool(Record&)> next;          // the next driving record; false at its end
  std::function<void(const Record&)> handle;  // one record, completely
  std::function<void()> abandon;              // after answer 1: drops the record's leftovers
  std::function<void()> finish;               // the end checks, once the input has ended
};

// Every record that `next` gives, then `finish`. Answer 1 during a record
// calls `abandon` and goes on with the next one; answer 1 during `finish`
// ends the checks. Answers 2 and 3 leave through EndRun.
void runRecords(const RecordSteps& steps);

// The whole run: `open` opens the files in order and registers each with
// `files`; then the records; then every file is closed in order, whichever
// way the run ended. True when the input was read to its end.
bool runProgram(RunFiles& files, const std::function<void(RunFiles&)>& open,
                const RecordSteps& steps);

// A KeyedFile status that is a failure (neither 0 nor "not found") shows
// the halt with the answers that end the run, and ends it.
void haltOnKeyedFailure(HaltPrompt& halt, int status, std::string_view fileName);

}  // namespace krv::recfile
