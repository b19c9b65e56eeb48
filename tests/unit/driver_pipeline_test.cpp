// The stages of krv FILE and what passes between them: blocks handed from
// thread to thread, the intermediate records from phase one to phase two,
// and phase two's lines to the writer of the output and its label check.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/blockqueue.h"
#include "driver/diagnostics.h"
#include "driver/intermediate.h"
#include "driver/labelcheck.h"
#include "driver/outputfile.h"
#include "driver/outputstage.h"
#include "driver/recordcopy.h"
#include "tests/unit/driver_fixture.h"
#include "tests/unit/scratch_dir.h"

namespace krv::driver {
namespace {

struct Numbers {
  std::vector<int> n;
  void clear() { n.clear(); }
};

// Blocks come out in the order they went in, each whole, however the two
// threads take turns; a consumer that stops early never leaves the
// producer waiting.
TEST(DriverPipeline, BlocksArriveInOrderAndACancelFreesTheProducer) {
  BlockQueue<Numbers> q(2);
  std::thread producer([&q] {
    Numbers b;
    for (int i = 0; i < 500; ++i) {
      for (int k = 0; k < 10; ++k) b.n.push_back(i * 10 + k);
      q.put(b);
      EXPECT_TRUE(b.n.empty());
    }
    q.close();
  });
  Numbers got;
  int next = 0;
  while (q.take(got))
    for (int v : got.n) EXPECT_EQ(v, next++);
  producer.join();
  EXPECT_EQ(next, 5000);

  BlockQueue<Numbers> stopped(1);
  std::thread blocked([&stopped] {
    Numbers b;
    for (int i = 0; i < 100; ++i) {
      b.n.push_back(i);
      stopped.put(b);
    }
    stopped.close();
  });
  ASSERT_TRUE(stopped.take(got));
  EXPECT_EQ(got.n, std::vector<int>{0});
  stopped.cancel();
  blocked.join();  // would hang if a put still waited for room
  EXPECT_FALSE(stopped.take(got));
}

// A record is its text blank-padded to the record length, whatever the
// length and wherever the text lies.
TEST(DriverPipeline, RecordsAreFilledWithBlanks) {
  std::string bytes(2 * recfile::Record::kSize + kRecordSlack, 'x');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
  for (std::size_t from : {0, 1, 7, 15}) {
    for (std::size_t n = 0; n <= static_cast<std::size_t>(recfile::Record::kSize); ++n) {
      recfile::Record r;
      r.put(1, '?');
      putRecord(r, std::string_view(bytes).substr(from, n));
      EXPECT_EQ(r, recfile::Record(std::string_view(bytes).substr(from, n))) << from << " " << n;
    }
  }
  // A record filled before, told how far its text went, is blank past the
  // new text however long the old one was.
  for (std::size_t before : {0, 1, 15, 16, 17, 80, 255, 256}) {
    for (std::size_t n = 0; n <= static_cast<std::size_t>(recfile::Record::kSize); ++n) {
      recfile::Record r;
      putRecord(r, std::string_view(bytes).substr(3, before));
      putRecord(r, std::string_view(bytes).substr(5, n), before);
      EXPECT_EQ(r, recfile::Record(std::string_view(bytes).substr(5, n))) << before << " " << n;
    }
  }
}

// Through the pipe on two threads, records of every length and their
// origins come back as they were written, across many batches.
TEST(DriverPipeline, RecordsCrossThePipeAsWritten) {
  const std::size_t count = 3 * RecordPipe::kBatchRecords + 5;
  auto textOf = [](std::size_t i) {
    std::string t(i % static_cast<std::size_t>(recfile::Record::kSize + 1), ' ');
    if (!t.empty()) t.back() = static_cast<char>('a' + i % 26);
    if (t.size() > 1) t[0] = 'C';
    return t;
  };
  auto originOf = [](std::size_t i) {
    return i % 3 ? Origin{static_cast<long>(i), "", 0}
                 : Origin{static_cast<long>(i), "MEMBER" + std::to_string(i % 7), 2};
  };
  RecordPipe pipe;
  std::thread phaseOne([&] {
    for (std::size_t i = 0; i < count; ++i)
      pipe.write(recfile::Record(textOf(i)).text(), originOf(i));
    pipe.close();
  });
  recfile::Record r;
  Origin at;
  std::size_t i = 0;
  for (; pipe.read(r, at); ++i) {
    ASSERT_EQ(r, recfile::Record(textOf(i))) << i;
    Origin want = originOf(i);
    EXPECT_EQ(at.line, want.line) << i;
    EXPECT_EQ(at.member, want.member) << i;
    EXPECT_EQ(at.memberLine, want.memberLine) << i;
  }
  phaseOne.join();
  EXPECT_EQ(i, count);
}

// The writer's thread writes every line as phase two handed it over, and
// checks each label at the origin of the record it came from, also for a
// record whose lines fall into two blocks.
TEST(DriverPipeline, TheOutputStageWritesAndChecksEachLineAtItsOrigin) {
  testkit::ScratchDir scratch;
  std::string path = scratch / "stage.out";
  WholeFile out;
  ASSERT_EQ(out.open(path), "");
  LabelCheck labels;
  Origin current;
  const Origin* at = &current;
  std::string expected;
  {
    OutputStage stage(out, labels, at);
    auto put = [&](const std::string& line) {
      stage.line(line, logic::LineKind::kPlain);
      expected += std::string(trimBlanks(line)) + "\r\n";
    };
    // Records of 40 lines each: a block holds a few dozen of them, so
    // many records straddle two blocks; the last line of each is a GOTO.
    const long records = 4 * static_cast<long>(OutputStage::kBlockBytes) / (40 * 40);
    for (long rec = 1; rec <= records; ++rec) {
      current = rec % 5 ? Origin{rec, "", 0} : Origin{rec, "PAYCALC", static_cast<int>(rec)};
      stage.record();
      for (int k = 1; k < 40; ++k) put("0001 C* line " + std::to_string(k) + " of a record");
      put(calc("", "GOTO", rec == records ? "LOST" : "HERE"));
    }
    current = Origin{records + 1, "", 0};
    stage.record();
    put(calc("HERE", "TAG", ""));
    stage.finish();
  }
  ASSERT_EQ(out.commit(), "");
  EXPECT_EQ(scratch.get("stage.out"), expected + "\x1a");

  Diagnostics d;
  labels.report(d);
  d.sortByLine();
  const long last = 4 * static_cast<long>(OutputStage::kBlockBytes) / (40 * 40);
  std::string where = last % 5 ? ""
                               : " (in member PAYCALC, line " + std::to_string(last) +
                                     ", called from P:" + std::to_string(last) + ")";
  EXPECT_EQ(formatAll("P", d), "P:" + std::to_string(last) +
                                   ": error 301: GOTO to a label that no TAG or ENDSR defines: "
                                   "LOST" +
                                   where + "\n");
}

// What the writer's thread writes of lines handed over with their kinds.
std::string writtenByStage(const std::vector<std::pair<std::string, logic::LineKind>>& lines) {
  testkit::ScratchDir scratch;
  WholeFile out;
  EXPECT_EQ(out.open(scratch / "numbers.out"), "");
  LabelCheck labels;
  Origin current{1, "", 0};
  const Origin* at = &current;
  {
    OutputStage stage(out, labels, at);
    stage.record();
    for (const auto& [text, kind] : lines) stage.line(text, kind);
    stage.finish();
  }
  EXPECT_EQ(out.commit(), "");
  return scratch.get("numbers.out");
}

// The writer numbers the lines phase two hands it before their numbers,
// counting the table records among them but not the error lines, and drops
// each line's trailing blanks once it is numbered.
TEST(DriverPipeline, TheOutputStageNumbersTheLinesAsPhaseTwoCountsThem) {
  using logic::LineKind;
  auto columns = [](const std::string& text) { return std::string(Columns<80>(text).text()); };
  std::string full(80, 'x');
  std::string written = writtenByStage({
      {columns("XXXXXC* first line"), LineKind::kNumbered},
      {"K R VC                     MOVE 'ERR# 210'#0001", LineKind::kPlain},
      {columns("    +C* second"), LineKind::kNumbered},
      {"00000000 TABLE 1   ", LineKind::kCounted},
      {columns(""), LineKind::kNumbered},
      {full, LineKind::kNumbered},
      {"0001 C* a short line", LineKind::kNumbered},
  });
  EXPECT_EQ(written, std::string("0001 C* first line\r\n"
                                 "K R VC                     MOVE 'ERR# 210'#0001\r\n"
                                 "0002 C* second\r\n"
                                 "00000000 TABLE 1\r\n"
                                 "0004\r\n") +
                         "0005 " + full.substr(5) + "\r\n0006 C* a short line\r\n\x1a");

  // After 9999 the numbers start again at 0000.
  std::vector<std::pair<std::string, logic::LineKind>> many(
      10001, {columns("     C* line"), LineKind::kNumbered});
  written = writtenByStage(many);
  std::string tail = "9999 C* line\r\n0000 C* line\r\n0001 C* line\r\n\x1a";
  ASSERT_GE(written.size(), tail.size());
  EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
}

}  // namespace
}  // namespace krv::driver
