/*
 * Pins down a bounded queue that holds calculation lines until a flush writes them out or the last
 * one is taken back. Tests drive it through queueLine and flushQueue, where queueMode picks the
 * variant and falls back to 0 afterwards, and through member functions that need no mode. The
 * fixture records what gets written, and its error slot shows which number a misuse leaves behind.
 */
#include "analyser/linequeue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krv::analyser {
namespace {

// A queue whose line writer records the operation column of each line.
struct QueueFixture {
  ErrorSlot errors;
  std::vector<std::string> written;
  // The writer captures this, so a fixture has to stay where it was built.
  LineQueue q{errors, [this](CalcLine& line) { written.emplace_back(line.get(calc::kOperation)); }};
  CalcLine calcLine;

  // Works through calcLine, so a test that checks what a flush does to the work line gives it a
  // new value first.
  void queueOp(std::string_view op) {
    calcLine.set(calc::kOperation, op);
    queueLine(q, calcLine);
  }
  // With queueMode 1, flushQueue writes nothing and moves the last queued line into calcLine
  // instead.
  void takeBack() {
    q.queueMode = 1;
    flushQueue(q, calcLine);
  }
};

CalcLine lineWith(std::string_view op) {
  CalcLine line;
  line.set(calc::kOperation, op);
  return line;
}

TEST(LineQueue, TenLinesFillItTheEleventhIsDroppedWith06) {
  QueueFixture f;
  for (int i = 0; i < 10; ++i) f.queueOp("OP" + std::to_string(i));
  EXPECT_FALSE(f.errors.errorSet);
  f.queueOp("LOST");
  EXPECT_EQ(f.errors.errorNumber, 6);
  EXPECT_EQ(f.q.queueCount, 10);
  flushQueue(f.q, f.calcLine);
  ASSERT_EQ(f.written.size(), 10u);
  // The operation column is five wide, so a shorter name comes back padded with blanks.
  EXPECT_EQ(f.written.front(), "OP0  ");
  EXPECT_EQ(f.written.back(), "OP9  ");
}

TEST(LineQueue, FlushWritesInOrderAndRestoresCalcLine) {
  QueueFixture f;
  f.queueOp("ADD");
  f.queueOp("SUB");
  f.calcLine = lineWith("KEEP");
  flushQueue(f.q, f.calcLine);
  EXPECT_EQ(f.written, (std::vector<std::string>{"ADD  ", "SUB  "}));
  EXPECT_EQ(f.calcLine, lineWith("KEEP"));
  // A flush leaves a copy of the work line in heldLines[0], so a held line stored there earlier
  // does not survive it.
  EXPECT_EQ(f.q.heldLines[0], lineWith("KEEP"));
  EXPECT_EQ(f.q.queueCount, 0);
  EXPECT_EQ(f.q.queueMode, 0);
}

TEST(LineQueue, FlushOfAnEmptyQueueWritesNothing) {
  QueueFixture f;
  flushQueue(f.q, f.calcLine);
  EXPECT_TRUE(f.written.empty());
  EXPECT_FALSE(f.errors.errorSet);
}

TEST(LineQueue, HeldLinesAreQueuedInsteadOfCalcLine) {
  QueueFixture f;
  f.q.heldLines[0] = lineWith("ONE");
  f.q.heldLines[1] = lineWith("TWO");
  f.calcLine = lineWith("CALC");
  // For queueLine the mode is the number of held lines to take: 2 queues ONE and TWO, the later 1
  // queues ONE again. CALC is never written.
  f.q.queueMode = 2;
  queueLine(f.q, f.calcLine);
  EXPECT_EQ(f.q.queueMode, 0);
  f.q.queueMode = 1;
  queueLine(f.q, f.calcLine);
  flushQueue(f.q, f.calcLine);
  EXPECT_EQ(f.written, (std::vector<std::string>{"ONE  ", "TWO  ", "ONE  "}));
}

TEST(LineQueue, TheSecondHeldLineIsDroppedWhenOnlyOneEntryIsFree) {
  QueueFixture f;
  for (int i = 0; i < 9; ++i) f.queueOp("OP");
  f.q.heldLines[0] = lineWith("ONE");
  f.q.heldLines[1] = lineWith("TWO");
  f.q.queueMode = 2;
  queueLine(f.q, f.calcLine);
  EXPECT_EQ(f.errors.errorNumber, 6);
  EXPECT_EQ(f.q.queueCount, 10);
  EXPECT_EQ(f.q.queueMode, 0);
  // entry() counts from 1, so entry 10 is the last one. ONE took it after the nine lines before,
  // leaving no room for TWO.
  EXPECT_EQ(f.q.entry(10), lineWith("ONE"));
}

TEST(LineQueue, TakeBackReturnsTheLastLineThenRecords05) {
  QueueFixture f;
  f.queueOp("GOTO");
  f.calcLine = lineWith("OTHER");
  f.takeBack();
  EXPECT_EQ(f.calcLine, lineWith("GOTO"));
  EXPECT_EQ(f.q.queueCount, 0);
  EXPECT_EQ(f.q.queueMode, 0);
  EXPECT_FALSE(f.errors.errorSet);
  // The queue is now empty, so this take-back only records the error and leaves the work line as
  // it was.
  f.takeBack();
  EXPECT_EQ(f.errors.errorNumber, 5);
  EXPECT_EQ(f.calcLine, lineWith("GOTO"));
  EXPECT_EQ(f.q.queueCount, 0);
  EXPECT_TRUE(f.written.empty());
}

TEST(LineQueue, ACountAboveTheCapacityEmptiesTheQueueWith04) {
  QueueFixture f;
  f.queueOp("ADD");
  f.q.queueCount = 11;  // set by a pass
  flushQueue(f.q, f.calcLine);
  EXPECT_EQ(f.errors.errorNumber, 4);
  EXPECT_EQ(f.q.queueCount, 0);
  EXPECT_TRUE(f.written.empty());

  // A take-back checks the count in the same way as a flush.
  QueueFixture g;
  g.q.queueCount = 12;
  g.takeBack();
  EXPECT_EQ(g.errors.errorNumber, 4);
  EXPECT_EQ(g.q.queueCount, 0);
}

TEST(LineQueue, APassMayDropOrShortenWhatIsQueued) {
  QueueFixture f;
  f.queueOp("ADD");
  int saved = f.q.queueCount;
  f.queueOp("SUB");
  f.queueOp("MULT");
  // The count alone decides what is queued: going from 3 back to 1 drops SUB and MULT without
  // touching their entries.
  f.q.queueCount = saved;  // drops the lines queued since
  flushQueue(f.q, f.calcLine);
  EXPECT_EQ(f.written, (std::vector<std::string>{"ADD  "}));
  f.queueOp("DIV");
  f.q.queueCount = 0;
  flushQueue(f.q, f.calcLine);
  EXPECT_EQ(f.written.size(), 1u);
}

TEST(LineQueue, TheCapacityIsHonouredUpToTheQueueSize) {
  QueueFixture f;
  f.q.queueCapacity = 3;
  for (int i = 0; i < 4; ++i) f.queueOp("OP");
  EXPECT_EQ(f.errors.errorNumber, 6);
  EXPECT_EQ(f.q.queueCount, 3);

  // A capacity above the ten entries counts as ten; a count below 0 as an
  // empty queue.
  QueueFixture g;
  g.q.queueCapacity = 50;
  for (int i = 0; i < 11; ++i) g.queueOp("OP");
  EXPECT_EQ(g.errors.errorNumber, 6);
  EXPECT_EQ(g.q.queueCount, 10);
  QueueFixture h;
  h.q.queueCount = -3;
  // The count of -3 is taken as 0 before the append, so it becomes 1 and not -2.
  h.queueOp("ADD");
  EXPECT_EQ(h.q.queueCount, 1);
  flushQueue(h.q, h.calcLine);
  EXPECT_EQ(h.written, (std::vector<std::string>{"ADD  "}));
}

// queue() appends as queueLine does at every count and capacity: in the
// middle of the queue, at its limit, beyond it and below 0.
TEST(LineQueue, QueueAppendsAsQueueLineDoesAtEveryLimit) {
  struct Case {
    int capacity;
    int count;  // queued lines before the call
  };
  const Case cases[] = {{10, 0}, {10, 9},  {10, 10}, {3, 2},  {3, 3},  {3, 5},
                        {50, 9}, {50, 10}, {0, 0},   {-1, 0}, {10, -3}};
  for (const Case& c : cases) {
    QueueFixture viaQueue, viaQueueLine;
    for (QueueFixture* f : {&viaQueue, &viaQueueLine}) {
      // Every entry starts out as OLD, so the comparison of whole queues below also catches a line
      // stored in the wrong entry.
      for (int i = 0; i < LineQueue::kSize; ++i) f->q.entry(i + 1) = lineWith("OLD");
      f->q.queueCapacity = c.capacity;
      f->q.queueCount = c.count;
      f->q.queueMode = 2;
    }
    viaQueue.q.queue(lineWith("NEW"));
    // queue() has to ignore the mode of 2 and clear it, while queueLine would take the held lines,
    // so its mode is cleared first to make both append NEW.
    viaQueueLine.q.queueMode = 0;
    queueLine(viaQueueLine.q, lineWith("NEW"));
    std::string where =
        "capacity " + std::to_string(c.capacity) + ", count " + std::to_string(c.count);
    EXPECT_EQ(viaQueue.q.queueCount, viaQueueLine.q.queueCount) << where;
    EXPECT_EQ(viaQueue.q.queueMode, 0) << where;
    EXPECT_EQ(viaQueue.errors.errorNumber, viaQueueLine.errors.errorNumber) << where;
    EXPECT_EQ(viaQueue.q.lineQueue, viaQueueLine.q.lineQueue) << where;
  }
}

// The operations the passes use: a pair queued at once, a mark rolled back,
// a line changed where it waits, a take-back, and a flush that hands each
// writer call the queued line itself, whatever the work line holds.
TEST(LineQueue, NamedOperationsKeepTheOrderAndTheWorkLine) {
  QueueFixture f;
  f.q.queue(lineWith("ADD"));
  // The mark is 1 here, the number of lines queued so far. It stays usable only while the queue is
  // not cut back below it.
  int mark = f.q.mark();
  f.q.queueTwo(lineWith("COMP"), lineWith("GOTO"));
  EXPECT_EQ(f.q.queuedSince(mark), 2);
  // Positions after a mark count from 1, so 2 is the GOTO line, changed in place without leaving
  // the queue.
  f.q.sinceMark(mark, 2).set(calc::kFactor2, "#L3001");
  f.q.queue(lineWith("MULT"));
  f.q.rollBack(mark + 2);  // MULT goes
  CalcLine back;
  // The line goes into the caller's own variable, with the factor 2 set while it waited. Queueing
  // it again puts it back in third place.
  f.q.takeBack(back);
  EXPECT_EQ(back.get(calc::kOperation), "GOTO ");
  EXPECT_EQ(back.get(calc::kFactor2), "#L3001    ");
  f.q.queue(back);
  f.calcLine = lineWith("WORK");
  f.q.flush(f.calcLine);
  EXPECT_EQ(f.written, (std::vector<std::string>{"ADD  ", "COMP ", "GOTO "}));
  EXPECT_EQ(f.calcLine, lineWith("WORK"));
  EXPECT_TRUE(f.q.empty());
  f.q.queue(lineWith("SUB"));
  f.q.discard();
  f.q.flush(f.calcLine);
  // Still the three lines from before: the discarded SUB never reached the writer.
  EXPECT_EQ(f.written.size(), 3u);
  EXPECT_EQ(f.errors.errorSet, false);
}

TEST(LineQueue, KeepsTheFirstErrorOfTheLine) {
  QueueFixture f;
  f.errors.record(7);
  // Taking back from an empty queue would record 5, but the slot already holds 7 and keeps it.
  f.takeBack();
  EXPECT_EQ(f.errors.errorNumber, 7);
}

}  // namespace
}  // namespace krv::analyser
