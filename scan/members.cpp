#include "scan/members.h"

#include "scan/display.h"
#include "scan/intermediate.h"
#include "scan/outputgroup.h"
#include "scan/processline.h"
#include "scan/scanstate.h"

namespace krv::scan {

namespace {

constexpr int kMaxRecord = recfile::member::kMaxLines;

bool tokenIs(const analyser::Token& t, std::string_view word) {
  return sameLeading(t.text(), word, 10);
}

// A member record read as the member's end: an end record, a record of
// another member, and (when `dataStops`) the line that starts the data part.
bool endsMember(std::string_view record, const Columns<8>& name, bool dataStops) {
  if (recfile::memberField(record, recfile::member::kEndMark) == recfile::member::kEndText)
    return true;
  if (recfile::memberField(record, recfile::member::kName) != name.text()) return true;
  return dataStops && recfile::memberField(record, recfile::member::kDataMark) == "**";
}

// Reads record `number` of the member; false when it does not exist.
bool readRecord(ScanState& s, const Columns<8>& name, int number, std::string& record) {
  if (number < 1 || number > kMaxRecord) return false;
  if (!s.readMember(memberRecordKey(name, number), record)) return false;
  record.resize(kMemberRecord, ' ');
  return true;
}

enum class Stored {
  kLine,  // a specification line: columns 5-74, positions 1-4 blank
  kData,  // a line of the data part: columns 1-80 as they are
  kEnd,   // the end record: "$$$"
};

// Stores a record under the key: a new key is added, an existing record is
// rewritten in place, keeping every position the definition does not name.
void storeRecord(ScanState& s, const Columns<8>& name, int number, Stored kind,
                 std::string_view line) {
  std::string key = memberRecordKey(name, number);
  std::string record;
  bool found = s.readMember(key, record);
  record.resize(kMemberRecord, ' ');
  if (!found) record.assign(kMemberRecord, ' ');
  analyser::StmtLine text(line);
  if (kind == Stored::kEnd) {
    recfile::putMemberField(record, recfile::member::kEndMark, recfile::member::kEndText);
  } else if (kind == Stored::kData) {
    recfile::putMemberField(record, recfile::member::kLine, text.text());
  } else {
    text.blank(1, 4);
    record.replace(0, 74, text.get(1, 74));
  }
  recfile::putMemberField(record, recfile::member::kKey, key);
  s.writeMember(record, found);
}

// The parameter values of a call: the tokens from USING on, else from token 2
// of a macro call or token 3 of a COPY, passing over PREFIX- and SELECT-.
void fillParameters(const analyser::Analysis& st, Params& params, bool copy) {
  int from = st.pos.posUsing > 0 ? st.pos.posUsing : (copy ? 3 : 2);
  int k = 0;
  for (int t = from; t <= st.tokenCount && k < kParams; ++t) {
    if (t == st.pos.posPrefix || t == st.pos.posSelect) continue;
    params[static_cast<std::size_t>(k++)] = st.slotOrBlank(t);
  }
}

// The defaults of the prototype whose analysis is `st`: they fill
// the slots the call left blank ("*" is not blank: it keeps a slot empty).
void takeDefaults(MemberState& m, const analyser::Analysis& st) {
  int from = st.pos.posUsing > 0 ? st.pos.posUsing : (st.tokenCount > 2 ? 3 : 0);
  if (from > 0) {
    int k = 0;
    for (int t = from; t <= st.tokenCount && k < kParams; ++t) {
      if (t == st.pos.posPrefix || t == st.pos.posSelect) continue;
      analyser::Token& slot = m.params[static_cast<std::size_t>(k++)];
      if (isBlankChar(slot.at(1))) slot = st.slotOrBlank(t);
    }
  }
  if (st.pos.posPrefix > 0 && isBlankChar(m.prefixChar))
    m.prefixChar = st.slotOrBlank(st.pos.posPrefix).at(1);
  if (st.pos.posSelect > 0 && isBlankChar(m.selectType))
    m.selectType = st.slotOrBlank(st.pos.posSelect).at(1);
}

// The prototype: the first of records 0001-0004 marked as a statement; when
// it is a MACRO line its defaults are taken.
void prototypeDefaults(ScanState& s) {
  analyser::Analyser& a = s.analyser;
  MemberState& m = s.members;
  std::string record;
  for (int n = 1; n <= 4; ++n) {
    if (!readRecord(s, m.memberName, n, record)) return;
    if (endsMember(record, m.memberName, true)) return;
    analyser::StmtLine line(std::string_view(record).substr(0, 80));
    if (!analyser::hasStatementMark(line)) continue;
    // The analysis of the prototype is the call's business only: it runs
    // on an analyser of its own, and the pass's line and flags stay.
    analyser::Analysis found;
    analyser::Analyser prototype(a, found);
    analyser::analyseStatement(prototype, {.line = line});
    if (tokenIs(found.slot(2), "MACRO")) takeDefaults(m, found);
    return;
  }
}

// In the data section a member is expanded from its "**" line on.
void findDataPart(ScanState& s) {
  MemberState& m = s.members;
  std::string record;
  int n = 1;
  for (; n <= kMaxRecord; ++n) {
    if (!readRecord(s, m.memberName, n, record)) break;
    if (recfile::memberField(record, recfile::member::kDataMark) == "**") break;
    if (endsMember(record, m.memberName, false)) break;
  }
  // Reading goes on at the record where the search stopped: the "**" line,
  // or, for a member without a data part, its end, so nothing is taken.
  s.pass.memberSeq = n - 1;
}

void saveOuter(ScanState& s) {
  MemberState& m = s.members;
  m.outer.memberName = m.memberName;
  m.outer.memberKey = m.memberKey;
  m.outer.params = m.params;
  m.outer.prefixChar = m.prefixChar;
  m.outer.selectType = m.selectType;
  m.outer.callerType = m.callerType;
  m.outer.memberSeq = s.pass.memberSeq;
}

void restoreOuter(ScanState& s) {
  MemberState& m = s.members;
  m.memberName = m.outer.memberName;
  m.memberKey = m.outer.memberKey;
  m.params = m.outer.params;
  m.prefixChar = m.outer.prefixChar;
  m.selectType = m.outer.selectType;
  m.callerType = m.outer.callerType;
  s.pass.memberSeq = m.outer.memberSeq;
}

// The member called by a line of the outer member, right after that line.
void runNestedLoop(ScanState& s, bool& continuation) {
  while (readMemberLine(s)) {
    processLine(s, continuation);
    ++s.members.linesTaken;
  }
  s.members.nestDepth = 0;
  restoreOuter(s);
}

// Writes value text from column `col` on; what falls beyond column 80 is lost.
void writeAt(analyser::StmtLine& line, int col, std::string_view text) {
  if (col >= 1 && col <= analyser::StmtLine::kSize) line.write(col, text);
}

void blankAt(analyser::StmtLine& line, int col) {
  if (col >= 1 && col <= analyser::StmtLine::kSize) line.put(col, ' ');
}

bool blankAtOrBeyond(const analyser::StmtLine& line, int col) {
  return col > analyser::StmtLine::kSize || isBlankChar(line.at(col));
}

int findMarker(const analyser::StmtLine& line, char marker, int from) {
  for (int c = from; c <= analyser::StmtLine::kSize; ++c)
    if (line.at(c) == marker) return c;
  return 0;
}

// A value longer than its room pushed the text glued to the reference to the
// right; when the old line had blanks enough after that text, the fields
// after it go back to their columns.
void realign(analyser::StmtLine& line, const analyser::StmtLine& before, int valueEnd, int restAt) {
  int f = 0;
  for (int c = valueEnd; c <= 74; ++c) {
    if (isBlankChar(line.at(c))) {
      f = c;
      break;
    }
  }
  if (f == 0) return;
  int g = 0;
  for (int c = restAt; c <= analyser::StmtLine::kSize; ++c) {
    if (isBlankChar(before.at(c))) {
      g = c;
      break;
    }
  }
  if (g == 0) return;
  for (int c = g; c <= f; ++c)
    if (!isBlankChar(before.at(c))) return;
  line.set(f, analyser::StmtLine::kSize, before.get(f, analyser::StmtLine::kSize));
}

}  // namespace

std::string memberRecordKey(const Columns<8>& name, int number) {
  return recfile::memberKey(name.text(), number);
}

int valueLength(const analyser::Token& value) {
  if (value.at(1) == '\'') {
    for (int i = 2; i <= analyser::Token::kSize; ++i)
      if (value.at(i) == '\'') return i;
    return analyser::Token::kSize;
  }
  for (int i = 2; i <= analyser::Token::kSize; ++i)
    if (isBlankChar(value.at(i))) return i - 1;
  return analyser::Token::kSize;
}

void substituteParameters(analyser::StmtLine& line, const Params& params, int start) {
  int r = 0;
  for (int c = start; c <= 74 && r == 0; ++c)
    if (line.at(c) == '&' || line.at(c) == '?') r = c;
  if (r == 0) return;
  const char marker = line.at(r);  // the other marker character stays as written
  while (r > 0) {
    char digit = r < analyser::StmtLine::kSize ? line.at(r + 1) : ' ';
    if (digit < '1' || digit > '9') {
      r = findMarker(line, marker, r + 1);
      continue;
    }
    line.put(r, ' ');
    line.put(r + 1, ' ');
    const analyser::Token& v = params[static_cast<std::size_t>(digit - '1')];
    if (isBlankChar(v.at(1)) || (v.at(1) == '*' && isBlankChar(v.at(2)))) {
      r = findMarker(line, marker, r);  // no value: the reference is just removed
      continue;
    }
    int l = valueLength(v);
    // The room: the blank columns from the reference on, at most 10, not
    // counting column 74 and beyond.
    int d = 0;
    while (r + d < 74 && d < 10 && isBlankChar(line.at(r + d))) ++d;
    int e = r + d;
    const analyser::StmtLine before = line;
    std::string_view rest = before.get(e, analyser::StmtLine::kSize);
    bool gapAfter = blankAtOrBeyond(line, r + 2);  // the reference stood alone
    int next = e;
    if (l == d && !gapAfter) {
      writeAt(line, r, v.get(1, 2));  // the value fills the reference exactly
    } else {
      writeAt(line, r, v.text());
      if (l < d && gapAfter) {
        writeAt(line, e, rest);  // the value fills its place, the rest keeps its columns
      } else if (l < d) {
        writeAt(line, r + l, rest);  // the glued text follows the shorter value
        next = r + l;
      } else if (l == d && isBlankChar(before.at(e))) {
        writeAt(line, e, rest);
      } else if (gapAfter) {
        // The value fills its room or more: one blank after it, the rest moves on.
        blankAt(line, r + l);
        writeAt(line, r + l + 1, rest);
      } else {
        // A longer value with text glued to the reference: the text follows it.
        writeAt(line, r + l, rest);
        if (v.at(1) != '\'') realign(line, before, r + l, e);
      }
    }
    // A reference beyond column 73 has no room (e is r): the search goes on
    // after it, so a value that begins with the marker is not taken again
    // and again.
    if (next <= r) next = r + 1;
    r = next <= analyser::StmtLine::kSize ? findMarker(line, marker, next) : 0;
  }
}

void applyPrefix(analyser::StmtLine& line, char prefixChar, char formType) {
  if (line.at(6) == 'A' || analyser::hasStatementMark(line) || isBlankChar(prefixChar) ||
      !isBlankChar(line.at(7)))
    return;
  if (formType == 'I' && !isBlankChar(line.at(56))) line.put(53, prefixChar);
  // The head of a repeated output group names no field: its GEN and repeat
  // count stay, or the group would lose its head and with it every line.
  bool groupHead = line.at(44) == '+' && line.get(32, 34) == "GEN";
  if (formType == 'O' && !groupHead && !isBlankChar(line.at(35))) line.put(32, prefixChar);
}

bool selectsLine(char selectType, char formType) {
  return isBlankChar(selectType) || selectType == formType ||
         ((selectType == 'I' || selectType == 'O') && formType == 'A');
}

char memberLineType(char formType, char callerType) {
  return formType == 'A' ? callerType : formType;
}

void startDefinition(ScanState& s) {
  analyser::Analysis& st = s.stmt;
  MemberState& m = s.members;
  s.pass.defineMode = true;
  m.definedType = s.stmtLine.at(6);
  m.definedName = Columns<8>(st.slot(1).get(1, 8));
  m.definedLine = s.pass.lineNumber;
  m.definedRecord = s.pass.recordsRead;
  m.definedText = s.pass.errorText;
  m.definedEcho = s.stmtLine;
  m.definedData = false;
  s.pass.memberSeq = 1;
  // The MACRO line is stored as it was read, tabs and all.
  storeRecord(s, m.definedName, 1, Stored::kLine, s.pass.errorText.text());
}

void applyPrototypeDefaults(ScanState& s) {
  takeDefaults(s.members, s.stmt);
}

void storeDefinitionLine(ScanState& s) {
  analyser::Analyser& a = s.analyser;
  MemberState& m = s.members;
  PassState& p = s.pass;
  analyser::StmtLine& line = s.stmtLine;
  p.errorText.set(1, 74, line.get(1, 74));
  bool dataLine = line.get(1, 2) == "**";
  char type = line.at(6);
  if (!dataLine && type != m.definedType && type != 'A' && m.definedType != 'A') {
    s.errors.record(11);
    p.defineMode = false;
    return;
  }
  // Only the first word matters here (MEND or not), and a definition line
  // opens no condition for the pass: it is looked at by an analyser of its
  // own, which keeps the line as the analysis leaves it.
  analyser::Analysis found;
  analyser::Analyser body(a, found);
  analyser::analyseStatement(body, {.line = line,
                                    .shortStart = dataLine,
                                    .isContinuation = p.continuation,
                                    .firstTokenOnly = true});
  line = found.stmtLine;
  ++p.memberSeq;
  bool mend = tokenIs(found.slot(1), "MEND");
  if (mend) p.defineMode = false;
  // A member holds at most 9999 records; lines beyond are not stored, so
  // that a number counting round cannot overwrite the member's first lines.
  if (p.memberSeq > kMaxRecord) return;
  if (mend) {
    storeRecord(s, m.definedName, p.memberSeq, Stored::kEnd, {});
    return;
  }
  // The "**" line and the data lines after it keep every column: without
  // its "**" the data part could not be found, and columns 1-4 and 75-80
  // of a data line are data.
  if (dataLine) m.definedData = true;
  storeRecord(s, m.definedName, p.memberSeq, m.definedData ? Stored::kData : Stored::kLine,
              line.text());
}

void closeOpenDefinition(ScanState& s) {
  PassState& p = s.pass;
  MemberState& m = s.members;
  if (!p.defineMode) return;
  p.defineMode = false;
  ++p.memberSeq;
  if (p.memberSeq <= kMaxRecord) storeRecord(s, m.definedName, p.memberSeq, Stored::kEnd, {});
  // Reported where the definition opened: the console shows the MACRO line,
  // RPGPGM.DAT gets it with column 5 blank and the error line of its record.
  analyser::StmtLine echo = m.definedEcho;
  echo.put(5, ' ');
  if (s.errorObserver) s.errorObserver(12, m.definedRecord);
  writeErrorLines(s.screen, m.definedText.text(), 12);
  s.writeSource(echo);
  s.writeErrorLine(12, m.definedLine);
}

void setUpCall(ScanState& s) {
  analyser::Analysis& st = s.stmt;
  PassState& p = s.pass;
  MemberState& m = s.members;
  analyser::StmtLine& line = s.stmtLine;
  bool dataLine = line.get(1, 2) == "**";
  bool inMember = p.expanding;
  if (!inMember) expandPendingGroup(s);
  // A top-level call stays in the output as a comment; a call inside a
  // member and a data copy leave no line of their own.
  if (!inMember && !dataLine) {
    line.put(5, ' ');
    line.put(7, '*');
    s.writeSource(line);
  }
  if (++m.nestDepth > 1) {
    s.errors.record(20);
    m.nestDepth = 1;
    return;
  }
  char callerType = p.dataSection ? '*' : line.at(6);
  bool copy = tokenIs(st.slot(1), "COPY");
  Columns<8> name(copy ? st.slot(2).get(1, 8) : st.slot(1).get(1, 8));
  if (copy) {
    std::string record;
    if (!readRecord(s, name, 1, record)) {
      s.errors.record(21);
      // A missing member inside a member ends nothing but this call: the
      // outer member goes on as it was.
      if (!inMember) p.expanding = false;
      p.nestedPending = false;
      m.nestDepth = 0;
      return;
    }
  }
  if (inMember) {
    saveOuter(s);
  } else {
    m.linesTaken = 0;
  }
  m.callerType = callerType;
  m.memberName = name;
  m.memberKey = Columns<12>(memberRecordKey(name, 1));
  p.memberSeq = 0;
  m.prefixChar = ' ';
  m.selectType = ' ';
  for (analyser::Token& t : m.params) t.clear();
  fillParameters(s.stmt, m.params, copy);
  if (st.pos.posPrefix > 0) {
    m.prefixChar = st.slotOrBlank(st.pos.posPrefix).at(1);
  } else if (inMember) {
    m.prefixChar = m.outer.prefixChar;
  }
  if (st.pos.posSelect > 0) {
    m.selectType = st.slotOrBlank(st.pos.posSelect).at(1);
  } else if (inMember) {
    m.selectType = m.outer.selectType;
  } else {
    m.selectType = m.callerType;
  }
  prototypeDefaults(s);
  if (p.dataSection) findDataPart(s);
  p.expanding = true;
  p.nestedPending = true;
}

bool readMemberLine(ScanState& s) {
  PassState& p = s.pass;
  MemberState& m = s.members;
  m.gotLine = false;
  std::string record;
  for (;;) {
    ++p.memberSeq;
    writeProgress(s.screen, p.lineNumber, p.memberSeq);
    m.memberKey = Columns<12>(memberRecordKey(m.memberName, p.memberSeq));
    if (m.memberEnded) {
      m.memberEnded = false;
      return false;
    }
    if (!readRecord(s, m.memberName, p.memberSeq, record)) return false;
    if (endsMember(record, m.memberName, !p.dataSection)) return false;
    char type = record[5];
    if (p.dataSection || selectsLine(m.selectType, type)) break;
  }
  analyser::StmtLine& line = s.stmtLine;
  line.set(1, 80, std::string_view(record).substr(0, 80));
  m.gotLine = true;
  Columns<6> ident(line.get(analyser::stmt::kProgramId));
  line.blank(analyser::stmt::kProgramId);
  substituteParameters(line, m.params, p.dataSection ? 1 : 7);
  if (!p.dataSection) {
    applyPrefix(line, m.prefixChar, line.at(6));
    line.put(6, memberLineType(line.at(6), m.callerType));
  }
  line.set(analyser::stmt::kProgramId, ident.text());
  return true;
}

void abandonExpansion(ScanState& s) {
  s.pass.expanding = false;
  s.pass.nestedPending = false;
  s.members.nestDepth = 0;
  s.members.prefixChar = ' ';
  s.members.memberEnded = false;
}

int runExpansionLoop(ScanState& s, bool& continuation) {
  PassState& p = s.pass;
  MemberState& m = s.members;
  m.nestDepth = 0;
  while (readMemberLine(s)) {
    p.nestedPending = false;
    processLine(s, continuation);
    if (p.nestedPending) runNestedLoop(s, continuation);
    ++m.linesTaken;
  }
  m.prefixChar = ' ';
  p.expanding = false;
  return m.linesTaken;
}

}  // namespace krv::scan
