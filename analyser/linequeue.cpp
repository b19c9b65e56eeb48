/*
 * Holds generated lines in a fixed array until they are flushed to the writer or taken back. The
 * member functions set queueMode and then call queueLine or flushQueue, which act on that mode and
 * reset it to 0 on each path. Failures go to the shared error slot, so an earlier error of the
 * same line is kept.
 */
#include "analyser/linequeue.h"

#include <algorithm>
#include <cstdlib>

namespace krv::analyser {
namespace {

// The capacity that the queue's storage can honour.
int usableCapacity(const LineQueue& q) {
  // A negative capacity counts as 0, so every append through nextEntry then fails with 06.
  return std::clamp(q.queueCapacity, 0, LineQueue::kSize);
}

// Makes room for one more entry; false (and error 06) when the queue is full.
bool nextEntry(LineQueue& q) {
  int capacity = usableCapacity(q);
  if (q.queueCount < 0) q.queueCount = 0;  // a count set below 0 reads as empty
  ++q.queueCount;
  // The count is raised first because it doubles as the new entry's number; with capacity 10 and
  // ten lines queued it reaches 11 and is set back to 10.
  if (q.queueCount > capacity) {
    q.queueCount = capacity;
    q.errors.record(6);
    q.queueMode = 0;
    return false;
  }
  return true;
}

}  // namespace

CalcLine& LineQueue::entry(int n) {
  if (n < 1 || n > kSize) std::abort();
  return lineQueue[static_cast<std::size_t>(n - 1)];
}

void queueLine(LineQueue& q, const CalcLine& calcLine) {
  if (!nextEntry(q)) return;
  if (q.queueMode <= 0) {
    q.entry(q.queueCount) = calcLine;
  } else {
    q.entry(q.queueCount) = q.heldLines[0];
    if (q.queueMode >= 2) {
      // Room is checked for each held line separately: with one free entry the first stays queued
      // and the second is dropped with 06.
      if (!nextEntry(q)) return;
      q.entry(q.queueCount) = q.heldLines[1];
    }
  }
  q.queueMode = 0;
}

void flushQueue(LineQueue& q, CalcLine& calcLine) {
  int capacity = usableCapacity(q);
  if (q.queueMode > 0) {
    // Take the last line back.
    int k = q.queueCount;
    --q.queueCount;
    if (q.queueCount < 0) {
      q.queueCount = 0;
      q.errors.record(5);
      q.queueMode = 0;
      return;
    }
    // A count beyond the capacity loses the whole queue, not just its last line, and calcLine
    // stays unchanged.
    if (k > capacity) {
      q.errors.record(4);
      q.queueCount = 0;
      q.queueMode = 0;
      return;
    }
    calcLine = q.entry(k);
    q.queueMode = 0;
    return;
  }
  int count = q.queueCount;
  if (count > capacity) {
    q.errors.record(4);
  } else if (count > 0) {
    q.heldLines[0] = calcLine;
    for (int n = 1; n <= count; ++n)
      if (q.emitLine) q.emitLine(q.entry(n));
  }
  q.queueCount = 0;
  q.queueMode = 0;
}

void LineQueue::queueAtLimit(const CalcLine& line) {
  // Clearing the mode first makes queueLine store the argument instead of a held line.
  queueMode = 0;
  queueLine(*this, line);
}

void LineQueue::queueTwo(const CalcLine& first, const CalcLine& second) {
  heldLines[0] = first;
  heldLines[1] = second;
  queueMode = 2;
  queueLine(*this, first);
}

void LineQueue::takeBack(CalcLine& line) {
  queueMode = 1;
  flushQueue(*this, line);
}

void LineQueue::flush(CalcLine& calcLine) {
  queueMode = 0;
  flushQueue(*this, calcLine);
}

}  // namespace krv::analyser
