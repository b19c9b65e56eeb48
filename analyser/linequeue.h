// The generated-line queue. Generated calculation lines wait here so that a
// pass can still take the last one back and change it, or queue two prepared
// lines at once; a flush hands them in order to the pass's own line writer.
#pragma once

#include <array>
#include <functional>

#include "analyser/calcline.h"
#include "analyser/errorslot.h"

namespace krv::analyser {

// The pass's line writer: called once per flushed line with that line,
// which it writes (and may complete in place; the queue drops it after).
using EmitLine = std::function<void(CalcLine&)>;

// The fields carry the queue's numbers as the algorithm keeps them; passes
// and the builder go through the named operations below, never the fields.
struct LineQueue {
  static constexpr int kSize = 10;  // entries in lineQueue

  LineQueue(ErrorSlot& errorSlot, EmitLine writer)
      : errors(errorSlot), emitLine(std::move(writer)) {}

  std::array<CalcLine, kSize> lineQueue;  // queued lines, entries 1 .. queueCount
  int queueCount = 0;                     // number of queued lines
  int queueCapacity = kSize;              // set by the pass at start; a value above 10 counts as 10
  int queueMode = 0;  // 0 plain; before queueLine: held lines to queue instead of
                      // calcLine; before flushQueue: above 0 takes the last line back
  std::array<CalcLine, 2> heldLines;  // lines prepared for queueLine; flushQueue's save area
  ErrorSlot& errors;                  // where 04, 05 and 06 are recorded
  EmitLine emitLine;                  // the pass's line writer

  // Entry n (1-based) of lineQueue.
  CalcLine& entry(int n);

  // Appends the line (06 when the queue is full). While there is room, as
  // there nearly always is, the line is stored here in line.
  void queue(const CalcLine& line) {
    if (queueCount >= 0 && queueCount < queueCapacity && queueCount < kSize) {
      lineQueue[static_cast<std::size_t>(queueCount++)] = line;
      queueMode = 0;
      return;
    }
    queueAtLimit(line);
  }
  // queue() for a count at or beyond the capacity, or below 0.
  void queueAtLimit(const CalcLine& line);
  // Appends two prepared lines at once, in order.
  void queueTwo(const CalcLine& first, const CalcLine& second);
  // Takes the last queued line back into `line` (05 when the queue is empty,
  // `line` unchanged).
  void takeBack(CalcLine& line);
  // Drops every queued line unwritten (after an error, a block statement
  // phase two translates, or a record abandoned at a halt).
  void discard() {
    queueCount = 0;
    queueMode = 0;
  }
  // Where the queue stands now, and the lines queued since.
  int mark() const { return queueCount; }
  int queuedSince(int mark) const { return queueCount - mark; }
  // Entry `mark` + n, 1-based: the nth line queued since the mark.
  CalcLine& sinceMark(int mark, int n) { return entry(mark + n); }
  // Drops the lines queued since the mark.
  void rollBack(int mark) { queueCount = mark; }
  // Hands every queued line to emitLine, in order, and empties the queue;
  // `calcLine` (the caller's work line) is left as it was.
  void flush(CalcLine& calcLine);
  bool empty() const { return queueCount <= 0; }
  int count() const { return queueCount; }
};

// Appends calcLine, or with queueMode 1 held line 1, with 2 or more both held
// lines. A full queue records 06 and drops the line. Leaves queueMode 0.
void queueLine(LineQueue& q, const CalcLine& calcLine);

// With queueMode 0: hands every queued line, in order, to emitLine through
// calcLine, empties the queue and leaves calcLine as it was. With queueMode
// above 0: takes the last queued line back into calcLine (05 when the queue
// is empty). A count above the capacity records 04 and empties the queue
// without writing. Leaves queueMode 0.
void flushQueue(LineQueue& q, CalcLine& calcLine);

}  // namespace krv::analyser
