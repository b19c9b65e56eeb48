// The state of phase two, owned by the pass for the whole run: the record
// in hand, the driver's flags across records, the line writer's memory, the
// blocks with their labels, stored conditions and cases, and the current
// statement's condition. The parts of the pass take it by reference.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "analyser/analyser.h"
#include "analyser/calcline.h"
#include "analyser/errorslot.h"
#include "analyser/linequeue.h"
#include "recfile/columns.h"
#include "recfile/linefile.h"
#include "recfile/screenfile.h"

namespace krv::logic {

using Label = Columns<6>;  // a generated label, "#I2003"; blank: none

// One-bit masks of blockFlags, bit 0 leftmost.
constexpr std::uint8_t blockBit(int n) {
  return static_cast<std::uint8_t>(0x80u >> n);
}

// The bit of condFlags that phase two keeps beside the analyser's (condflag).
namespace cond {
constexpr std::uint8_t kIndicator = 0x10;  // the record held an indicator condition
}  // namespace cond

// Flag characters of a stored condition line (column 6).
namespace stored {
constexpr unsigned char kContinues = 0x40;  // the next stored line belongs to the same condition
constexpr unsigned char kCompound = 0x20;   // the condition is compound
constexpr unsigned char kIndicator = 0x10;  // an indicator condition
}  // namespace stored

// Writer state: what the line writer keeps from line to line.
struct WriterState {
  Columns<2> ctlLevel;          // control level of the calculations; blank: detail
  Label srEndLabel{"#ENDTL"};   // target of exits to the subroutine end
  bool srEndLabelUsed = false;  // an exit to srEndLabel was written since the latest BEGSR
  Columns<6> saveField;         // the field of the indicators a BEGSR with SAVE keeps
  bool restoreTagDue = false;   // srEndLabel is to be tagged before the line being written
  bool endTagged = false;       // srEndLabel was tagged before the restore of the saved indicators
  bool exitAllSeen = false;     // an "&END" was resolved since the block level was last 1
  int sequence = 0;             // numbered lines written so far, shown modulo 10000
  Columns<80> lastWritten;      // the last numbered line written, before its number
};

// One entry of blockStack.
struct BlockEntry {
  Columns<2> prefix;            // "#I" "#C" "#L" "#D"; "#S" at level 1 after a BEGSR; blank: free
  int labelBase = 0;            // labelTable slot of the block's label 1
  int savedNextCondLine = 0;    // nextCondLine when the block was opened
  int savedNextCaseEntry = 0;   // nextCaseEntry when the block was opened
  int caseNumber = 0;           // SELECT: last case entry, or the three-way operation kind
  std::uint8_t blockFlags = 0;  // per family, named where the family is; see blockflag
  Label testLabel;              // DO with UNTIL: the test at ENDDO, once a next-DO exit uses it

  bool has(int bit) const { return (blockFlags & blockBit(bit)) != 0; }
  void set(int bit) { blockFlags |= blockBit(bit); }
};

// The block flags that more than the block's own family reads.
namespace blockflag {
constexpr int kHasExit = 0;  // LOOP or DO: an exit leaves the block (ENDLOOP wants one)
constexpr int kUntil = 6;    // DO: tested at its end (UNTIL); next-DO exits go to the test
}  // namespace blockflag

// One entry of caseTable.
struct CaseEntry {
  Columns<10> key;  // value, conditioning text or condition line number
  Label label;      // the case body's label
};

// The state of structured blocks, labels, stored conditions and cases.
struct BlockState {
  static constexpr int kLevels = 10;
  static constexpr int kLabelSlots = 40;
  static constexpr int kCondLines = 10;
  static constexpr int kCaseEntries = 50;

  std::array<BlockEntry, kLevels + 1> blockStack;  // entries 1..10; level 1 is the program
  int level = 1;                                   // current block level; 1 at rest
  long opened = 0;                                 // blocks opened so far
  std::array<Label, kLabelSlots + 1> labelTable;   // slots 1..40; slot 1 the subroutine end
  int nextLabelSlot = 2;                           // next free labelTable slot
  int labelCounter = 0;                            // last label number made, 000-999
  std::array<analyser::CalcLine, kCondLines + 1> condLineTable;  // stored condition lines 1..10
  int nextCondLine = 1;                                          // next free condLineTable line
  std::array<CaseEntry, kCaseEntries + 1> caseTable;             // entries 1..50
  int nextCaseEntry = 1;                                         // next free caseTable entry
  Columns<2> workIndicator{"L9"};   // the indicator used when a statement names none
  Columns<2> workIndicator2{"L8"};  // second work indicator (three-way SELECT)
  Columns<2> workIndicator3{"L7"};  // third work indicator

  BlockEntry& top() { return blockStack[static_cast<std::size_t>(level)]; }
};

// Condition translation modes, set by a family for one translation.
enum class CondMode {
  kQueue,   // the lines stay in the queue
  kStore,   // the lines go to condLineTable
  kSelect,  // the lines are dropped; the last one stays in calcLine
};

// Per-statement condition state (kept over continuation records).
struct ConditionState {
  bool compound = false;             // cannot be negated on one GOTO line
  bool indicator = false;            // the current record held an indicator condition
  CondMode mode = CondMode::kQueue;  // the mode of the next translation
  Columns<80> firstOperation;        // FIRST's SETON/BITON/BITOF, until the last record
  Columns<80> firstMark;             // the same, due in the branch; blank: none

  // As made anew, for each statement. The texts are nearly always blank
  // already: they are read, and written only when they are not.
  void reset() {
    compound = false;
    indicator = false;
    mode = CondMode::kQueue;
    clearMark();
    if (!allSpaces(firstOperation)) firstOperation.clear();
  }
  // No FIRST mark due, for each record.
  void clearMark() {
    if (!allSpaces(firstMark)) firstMark.clear();
  }

 private:
  // Every column a space, compared a word at a time in place.
  static bool allSpaces(const Columns<80>& text) {
    std::uint64_t differ = 0;
    for (int at = 0; at < Columns<80>::kSize; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      differ |= word ^ 0x2020202020202020ULL;
    }
    return differ == 0;
  }
};

// The record being processed and the driver's state across records.
struct DriverState {
  bool firstRecordDone = false;  // the banner has been written
  bool dataSection = false;      // the table section has begun
  Columns<6> programId;          // positions 75-80 of the latest H record
  bool isContinuation = false;   // this statement record continues the previous one
  bool afterSelect = false;      // a SELECT wants CASE or ENDSEL next
  int family = 0;                // 1 IF, 2 SELECT, 3 LOOP, 4 DO, 5 LEVEL; 0 none
  Columns<2> verbCode;           // code of the current statement
  Columns<2> prefix;             // label prefix of the current statement
  bool firstEmitDone = false;    // the statement's first emit has run (embedded operation)
  long recordsRead = 0;          // RPGPGM.DAT records taken so far, the current one included
};

// Where the pass writes: one OUTPUT.DAT record per call.
using OutputSink = std::function<void(std::string_view)>;

class LineStage;

struct LogicPass {
  recfile::ScreenFile& screen;  // SCREEN.DAT, the console
  OutputSink output;            // OUTPUT.DAT
  // When set, the lines go here instead of to `output`, before their
  // numbers (see LineStage).
  LineStage* lineStage = nullptr;
  analyser::ErrorSlot errors;  // the first error of the current record
  analyser::LineQueue queue{errors, [this](analyser::CalcLine& l) { emitLine(*this, l); }};
  analyser::Analysis stmt;      // what the analysis found in the current record
  analyser::BuildResult build;  // the line the builder made, its attributes and condition
  analyser::Analyser analyser{errors, queue, stmt, build};  // the analyser's settings

  Columns<80> record;          // the RPGPGM.DAT record being processed, positions 1-80
  recfile::Record fullRecord;  // in the table section, the same record, all 256 positions
  DriverState driver;          // across records
  WriterState writer;          // the line writer
  BlockState blocks;           // blocks, labels, conditions, cases
  ConditionState cond;         // the current statement's condition
  // Hears of each error shown on the console, with its number; none in
  // krvlogic, krv keeps its diagnostics through it.
  std::function<void(int errorNumber)> errorObserver;
  // Called when a record has been handled completely; none in krvlogic.
  std::function<void()> recordDone;

  LogicPass(recfile::ScreenFile& s, OutputSink out);
  LogicPass(const LogicPass&) = delete;
  LogicPass& operator=(const LogicPass&) = delete;

  void processRecord(const recfile::Record& input);  // one record of RPGPGM.DAT
  void endOfInput();                                 // the end checks

  static void emitLine(LogicPass& p, analyser::CalcLine& line);

 private:
  void handleRecord(const recfile::Record& input);
};

// The operation of the current statement that starts at slot opStart, as
// the builder is handed it.
inline analyser::OperationInput operationAt(const LogicPass& p, int opStart) {
  return {
      .opStart = opStart, .verbCode = p.driver.verbCode, .workIndicator = p.blocks.workIndicator};
}

// Two texts one after the other.
inline std::string joinText(std::string_view head, std::string_view tail) {
  std::string s(head);
  s += tail;
  return s;
}

// "KRV Phase Two - Logic Processor" and the maker's notice.
extern const std::string_view kLogicBanner;

}  // namespace krv::logic
