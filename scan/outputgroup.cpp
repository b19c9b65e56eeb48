#include "scan/outputgroup.h"

#include <string>

#include "scan/intermediate.h"
#include "scan/scanstate.h"
#include "scan/speclines.h"

namespace krv::scan {

namespace {

int number(std::string_view digits) {
  return static_cast<int>(readDigitField(digits));
}

// The array name followed, at its first blank, by a comma and the
// repetition as two digits: AMT in repetition 3 is AMT,03.
Columns<10> indexedName(const Columns<4>& name, int repetition) {
  Columns<10> ref(name.text());
  int at = Columns<10>::kSize;
  for (int i = 1; i <= Columns<10>::kSize; ++i) {
    if (isBlankChar(ref.at(i))) {
      at = i;
      break;
    }
  }
  std::string index = digitField(static_cast<unsigned long>(repetition), 2);
  ref.put(at, ',');
  if (at < Columns<10>::kSize) ref.write(at + 1, index);
  return ref;
}

void expandGroup(ScanState& s) {
  GroupState& g = s.groups;
  g.groupPending = false;
  g.runningEnd = g.headEnd - 1;
  for (int r = 1; r <= g.repeatCount; ++r) {
    OutputFieldLine field;
    if (g.firstIndicator != 0) {
      field.polarity = g.polarity;
      field.indicator.set(1, 2,
                          digitField(static_cast<unsigned long>(g.firstIndicator + r - 1), 2));
    }
    for (int i = 0; i < g.entryCount; ++i) {
      const GroupEntry& entry = g.entries[static_cast<std::size_t>(i)];
      g.runningEnd += entry.width;
      // A field line with neither name nor constant only moves the next one on.
      if (entry.name.isBlank() && entry.constant.isBlank()) continue;
      field.reference = entry.name.isBlank() ? Columns<10>() : indexedName(entry.name, r);
      field.editCode = entry.editCode;
      field.blankAfter = entry.blankAfter;
      // An end position outside 0-9999 (field lines out of order) is written
      // blank, which the RPG II compiler rejects at that line.
      field.endPosition = g.runningEnd >= 0 && g.runningEnd <= 9999 ? g.runningEnd : 0;
      field.constant = entry.constant;
      s.writeGroupField(field);
    }
  }
  g.entryCount = 0;
}

}  // namespace

void takeGroupLine(ScanState& s) {
  const analyser::StmtLine& line = s.stmtLine;
  GroupState& g = s.groups;
  int end = number(line.get(ospec::kEndPosition));
  if (line.get(ospec::kGenWord) == "GEN") {
    if (g.groupPending) expandGroup(s);
    g.repeatCount = number(line.get(ospec::kRepeatCount));
    g.polarity = line.at(ospec::kPolarity);
    g.firstIndicator = number(line.get(ospec::kIndicator));
    g.headEnd = end;
    g.runningEnd = end - 1;
    g.entryCount = 0;
    g.groupPending = true;
    return;
  }
  int width = end - g.runningEnd;
  g.runningEnd = end;
  g.groupPending = true;
  if (g.entryCount >= GroupState::kEntries) {
    s.errors.record(22);
    return;
  }
  GroupEntry& entry = g.entries[static_cast<std::size_t>(g.entryCount++)];
  entry.name.set(1, 4, line.get(ospec::kFieldName.from, ospec::kFieldName.from + 3));
  entry.editCode = line.at(ospec::kEditCode);
  entry.blankAfter = line.at(ospec::kBlankAfter);
  entry.constant.set(1, 26, line.get(ospec::kConstant));
  entry.width = width;
}

void expandPendingGroup(ScanState& s) {
  if (s.groups.groupPending) expandGroup(s);
}

}  // namespace krv::scan
