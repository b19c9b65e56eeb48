// Directory mode: krvscan then krvlogic on the fixed file names of the
// current directory, run as libraries in this process. Every file comes out
// as the two programs write it; krv adds its diagnostics on standard error,
// fails instead of prompting, and runs phase two only on an RPGPGM.DAT that
// phase one completed in this run.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "driver/errortext.h"
#include "driver/linemap.h"
#include "driver/run.h"
#include "driver/translation.h"
#include "logic/logicpass.h"
#include "scan/scanpass.h"

namespace krv::driver {
namespace {

// Whether the file's first bytes end a line with LF alone. The passes end
// a line only at CR LF, so a SOURCE.DAT saved by a Linux editor reads as
// one long line and fails at its first line with a reason (no line end,
// too long) that does not name the cause.
bool endsLinesWithLfAlone(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<char> head(65536);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  auto got = static_cast<std::size_t>(in.gcount());
  for (std::size_t i = 0; i < got; ++i)
    if (head[i] == '\n') return i == 0 || head[i - 1] != '\r';
  return false;
}

}  // namespace

int runDirectory() {
  recfile::ScreenFile screen;
  Translation t;
  bool failed = false;
  const scan::ScanState* scan = nullptr;
  recfile::HaltPrompt halt =
      recfile::HaltPrompt::failing(screen, [&](int number, std::string_view name, int err) {
        std::string where(name), reason = haltReason(number, err);
        // A bad line of SOURCE.DAT is named with its line.
        if ((number == 81 || number == 82) && scan && name == "SOURCE.DAT") {
          where += lineSuffix(scan->pass.recordsRead + 1);
          if (endsLinesWithLfAlone("SOURCE.DAT"))
            reason =
                "its lines end with LF alone; SOURCE.DAT's lines end with CR LF "
                "(krv FILE reads either)";
        }
        t.diags.failure(where, reason);
        failed = true;
      });

  OriginRuns lineMap;  // the origin of every record of RPGPGM.DAT
  // A stop signal ends phase one as answer 2 does (runScan returns 128 plus
  // the signal); phase two then never runs.
  int stoppedBy = scan::runScan(screen, halt, [&](scan::ScanPass& p) {
    scan::ScanState& s = p.state;
    scan = &s;
    t.watchScan(s);
    s.writeRecord = [&lineMap, &s, inner = std::move(s.writeRecord)](std::string_view r) {
      lineMap.push(Translation::originOf(s));
      inner(r);
    };
  });
  scan = nullptr;
  bool phaseTwoRan = !failed && stoppedBy == 0;
  if (phaseTwoRan) {
    stoppedBy = logic::runLogic(screen, halt, [&](logic::LogicPass& p) {
      t.watchLogic(p, [&lineMap, &p] {
        auto k = static_cast<std::size_t>(p.driver.recordsRead);
        return k >= 1 ? lineMap.at(k - 1) : Origin{};
      });
    });
    t.finish();
  } else {
    t.mergePasses();
  }
  screen.flush();
  writeAll(stderr, "SOURCE.DAT", t.diags);
  if ((failed || stoppedBy != 0) && !phaseTwoRan && ::access("OUTPUT.DAT", F_OK) == 0)
    std::fputs("krv: OUTPUT.DAT: not written; the earlier file is left as it was\n", stderr);
  if (stoppedBy != 0) return stoppedBy;
  if (failed) return 2;
  return t.diags.errors > 0 ? 1 : 0;
}

}  // namespace krv::driver
