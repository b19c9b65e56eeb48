/*
 * Turns a stream of input lines into numbered records of a keyed member library, either a new
 * library or one updated in place. runLoader opens the files and hands each input record to
 * takeLine, which switches member on a header line and passes lines with text on to store. The
 * member name and line counter carry over from call to call and form the record key, so lines must
 * arrive in file order, with finish called after the last one.
 */
#include "copyex/loader.h"

#include <cstdio>

#include "platform/stopsignal.h"
#include "recfile/linefile.h"
#include "recfile/programrun.h"
#include "recfile/runfiles.h"

namespace krv::copyex {

void Loader::check(int status) {
  recfile::haltOnKeyedFailure(halt, status, library.name());
}

// copyex: the record just after the member's last line, if there is one,
// becomes its end record.
void Loader::markEnd() {
  if (!memberStarted || lineCounter >= kMaxMemberLines) return;
  std::string rec;
  int found = library.readByKey(recfile::memberKey(memberName, lineCounter + 1), rec);
  check(found);
  if (found != recfile::KeyedFile::kFound) return;
  recfile::putMemberField(rec, recfile::member::kEndMark, recfile::member::kEndText);
  check(library.rewrite(rec));
}

void Loader::store(const InputLine& line) {
  if (lineCounter >= kMaxMemberLines) {
    // The line number cannot go past 9999: say so once, store nothing more.
    if (!overflowShown) {
      std::string note =
          "MEMBER " + memberName + " HAS MORE THAN 9999 LINES; THE REST IS NOT STORED";
      if (screen) {
        screen->writeLine(note);
      } else {
        std::fprintf(stderr, "%s\n", note.c_str());
      }
    }
    overflowShown = true;
    return;
  }
  ++lineCounter;
  ++linesStored;
  LibraryRecord rec = memberRecord(line, memberName, lineCounter);
  if (mode == LoadMode::kUpdate) {
    std::string old;
    int found = library.readByKey(rec.get(recfile::member::kKey), old);
    check(found);
    if (found == recfile::KeyedFile::kFound) {
      // Only the line field is replaced; the rest of the stored record goes back as it was read.
      recfile::putMemberField(old, recfile::member::kLine, line.text());
      check(library.rewrite(old));
      return;
    }
  }
  check(library.add(rec.text()));
}

void Loader::takeLine(const InputLine& line) {
  if (isIgnoredLine(line)) return;
  std::string name = headerName(line);
  if (!name.empty()) {
    // Must come before the name and counter change, because markEnd builds its key from the member
    // just finished.
    if (mode == LoadMode::kUpdate) markEnd();
    memberName = name;
    lineCounter = 0;
    memberStarted = true;
    overflowShown = false;
    ++membersLoaded;
    if (mode == LoadMode::kCreate && screen) screen->writeProgress(Columns<8>(name).text());
  }
  if (!hasTextInFirst15(line)) return;
  // Lines ahead of the first header belong to no member and are dropped.
  if (memberName.empty()) return;
  store(line);
}

void Loader::finish() {
  // The last member has no header after it to trigger its end mark.
  if (mode == LoadMode::kUpdate) markEnd();
}

namespace {
// "copyexs: 2 members, 8 lines loaded into COPYO", shown on a terminal.
std::string loaderSummary(LoadMode mode, long members, long lines) {
  std::string s = mode == LoadMode::kCreate ? "copyexs: " : "copyex: ";
  s += std::to_string(members) + (members == 1 ? " member, " : " members, ");
  s += std::to_string(lines) + (lines == 1 ? " line" : " lines");
  s += mode == LoadMode::kCreate ? " loaded into COPYO" : " brought up to date in COPYO";
  return s;
}
}  // namespace

int runLoader(LoadMode mode) {
  recfile::ScreenFile screen;
  recfile::HaltPrompt halt(screen);
  return runLoader(mode, screen, halt);
}

int runLoader(LoadMode mode, recfile::ScreenFile& screen, recfile::HaltPrompt& halt) {
  recfile::RunFiles files;
  recfile::LineFile input("COPYIN.DAT", halt);
  recfile::KeyedFile library;
  platform::catchStopSignals();
  // Update mode passes no screen, so store writes its overflow note to stderr and takeLine shows
  // no progress.
  Loader loader{mode, library, halt,  mode == LoadMode::kCreate ? &screen : nullptr,
                {},   0,       false, false};
  bool completed = recfile::runProgram(
      files,
      [&](recfile::RunFiles& f) {
        // COPYIN.DAT first: when it is missing, an existing COPYO stays as it was.
        input.openInput();
        f.opened([&] { input.close(); });
        recfile::haltOnKeyedFailure(
            halt, mode == LoadMode::kCreate ? library.create("COPYO") : library.open("COPYO"),
            "COPYO");
        f.opened([&] {
          if (int s = library.close()) halt.show(s, "COPYO", recfile::AnswerSet::kEnd);
        });
        if (mode == LoadMode::kCreate) {
          screen.open();
          f.opened([&] { screen.close(); });
        }
      },
      recfile::RecordSteps{[&](recfile::Record& record) { return input.read(record); },
                           [&](const recfile::Record& record) {
                             loader.takeLine(InputLine(record.get(copyin::kLine)));
                           },
                           {},
                           [&] { loader.finish(); }});
  std::string summary = completed ? loaderSummary(mode, loader.membersLoaded, loader.linesStored)
                        : mode == LoadMode::kCreate
                            ? "copyexs: the run was ended; COPYO is not complete"
                            : "copyex: the run was ended at the halt prompt";
  screen.flush();
  screen.endRun(summary);
  return platform::runExitStatus();
}

}  // namespace krv::copyex
