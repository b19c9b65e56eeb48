#include "analyser/vocabulary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "analyser/keyword.h"

namespace krv::analyser {
namespace vocabulary {
namespace {

// Block-verb table: verb (7), family digit (1), verb code (2), label prefix (3).
// Families: 1 IF, 2 SELECT, 3 LOOP, 4 DO. ELSE and ENDLOOP share code EL and
// are told apart by the family; EXITIF is of the LOOP family with prefix #DO.
// ORDER VERBCODES: the codes are the ones the condition step and both
// passes test (IF EI EX DO CS continue a condition; SL for SELECT).
constexpr std::array<std::string_view, kBlockVerbRows> kBlockVerbs = {{
    "IF     1IF#IF",
    "ELSEIF 1EI#IF",
    "ELSE   1EL#IF",
    "ENDIF  1EN#IF",
    "SELECT 2SL#CS",
    "CASE   2CS#CS",
    "ENDSEL 2ES#CS",
    "LOOP   3LP#LP",
    "ENDLOOP3EL#LP",
    "DO     4DO#DO",
    "EXITIF 3EX#DO",
    "ENDDO  4ED#DO",
}};

// Operation table: name (7) and nine attribute digits: class (2), condition
// kind, then the relative positions of factor 1, operation, factor 2,
// result and length token, and a ninth digit that no line uses.
// ORDER CONDKINDS: the condition-kind digit (3rd) must name a run of the
// condition-keyword table through the kind codes of setConditionIndicators
// (3 AR, 4 LK, 5 TB, 6 TZ, 7 CH, 8 RD, 9 CO) and equal the kind digit of
// that run's rows.
constexpr std::array<std::string_view, kOperationRows> kOperations = {{
    // Run 1: the operation word first.
    "ACQ    007213004",
    "ADD    003312345",
    "BITOF  000012345",
    "BITON  000012345",
    "CALL   007012003",
    "CLOSE  007012003",
    "COMP   009213004",
    "COPY   070000000",
    "DEBUG  000010234",
    "DELET  007012003",
    "DIV    003213456",
    "DSPLY  000210003",
    "ENDSR  050010000",
    "EXIT   000012003",
    "EXSR   000012003",
    "EXCPT  020000000",
    "FORCE  000012003",
    "GOTO   000012003",
    "LEVEL  060000000",
    "MEND   090000000",
    "MHHZO  000012345",
    "MHLZO  000012345",
    "MLHZO  000012345",
    "MLLZO  000012345",
    "MOVE   000012345",
    "MOVEA  000012345",
    "MOVEL  000012345",
    "MULT   003213456",
    "MVR    003010234",
    "OPEN   007012003",
    "PARM   000010234",
    "READ   008012003",
    "READP  008012003",
    "REL    007213004",
    "RLABL  000010234",
    "SETOF  010010000",
    "SETON  010010000",
    "SUB    003312345",
    "TESTB  005012345",
    "TESTZ  006010234",
    "TIME   000010234",
    "UPDAT  007012003",
    "WRITE  007012003",
    "XFOOT  003012345",
    "Z-ADD  003012345",
    "Z-SUB  003012345",
    // Run 2: factor 1 first, the operation word second.
    "ACQ    007123004",
    "ADD    003123456",
    "BEGSR  110120000",
    "CHAIN  007123004",
    "COMP   009123004",
    "COMPL  039123004",
    "DEBUG  000120345",
    "DIV    003123456",
    "DSPLY  000120345",
    "ENDSR  050120003",
    "KEY    000120345",
    "LOKUP  004123400",
    "MACRO  150000000",
    "MULT   003123456",
    "READE  008123004",
    "REL    007123004",
    "SET    000120003",
    "SETLL  008123004",
    "SETGT  008123004",
    "SHTDN  002010002",
    "SUB    003123456",
    "TAG    000120003",
}};

#define KRV_SEPARATOR "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"

// Condition-keyword table: keyword (5), kind digit, polarity flag ("N" or
// blank), and the digits H, L, E (the resulting-indicator positions that
// receive the indicator) and C (the three outcomes are exhaustive).
// ORDER CONDRUNS: the first rows of the runs are kRunStarts below; the RD
// run has no separator after it and runs on into the CO rows.
constexpr std::array<std::string_view, kConditionRows> kConditions = {{
    // General run (rows 1-14): words that count as condition keywords in an
    // all-kinds search; their digits are not used.
    "Y    6 1001",
    "X    6 0102",
    "Z    6 0013",
    "GT   9 1001",
    "LT   9 0102",
    "EQ   9 0013",
    "HI   9 1001",
    "LO   9 0102",
    "P    3 1001",
    "M    3 0102",
    "Z    3 0013",
    "OFF  5 1001",
    "MIXED5 0102",
    "ON   5 0013",
    KRV_SEPARATOR,
    // AR, arithmetic (rows 16-21).
    "P    3 1001",
    "NP   3 0111",
    "Z    3 0011",
    "NZ   3 1101",
    "M    3 0101",
    "NM   3 1011",
    KRV_SEPARATOR,
    // LK, LOKUP (rows 23-29).
    "EQ   4 0010",
    "LT   4 0100",
    "GT   4 1000",
    "LE   4 0110",
    "GE   4 1010",
    "F    4 0010",
    "NF   4N0010",
    KRV_SEPARATOR,
    // TB, TESTB (rows 31-36).
    "MIXED5 0100",
    "ON   5 0011",
    "OFF  5 1001",
    "NMX  5N0100",
    "NON  5N0010",
    "NOFF 5N1000",
    KRV_SEPARATOR,
    // TZ, TESTZ (rows 38-43).
    "Y    6 1001",
    "NY   6 0111",
    "X    6 0101",
    "NX   6 1011",
    "Z    6 0011",
    "NZ   6 1101",
    KRV_SEPARATOR,
    // CH, file operations (rows 45-47).
    "F    7N1000",
    "NF   7 1000",
    "ER   7 0100",
    KRV_SEPARATOR,
    // RD, READ family (rows 49-50), no separator after it.
    "EOF  8 0010",
    "NEOF 8N0010",
    // CO, COMP (rows 51-56).
    "NE   9 1101",
    "EQ   9 0011",
    "LT   9 0101",
    "GT   9 1001",
    "LE   9 0111",
    "GE   9 1011",
    KRV_SEPARATOR,
}};

#undef KRV_SEPARATOR

struct RunStart {
  std::string_view kindCode;
  std::size_t row;  // 1-based first row of the run
};
// ORDER CONDRUNS: first rows of the specific runs of kConditions.
constexpr std::array<RunStart, 7> kRunStarts = {
    {{"AR", 16}, {"LK", 23}, {"TB", 31}, {"TZ", 38}, {"CH", 45}, {"RD", 49}, {"CO", 51}}};

constexpr bool separatorRow(std::string_view row) {
  for (char c : row)
    if (static_cast<unsigned char>(c) != 0xFF) return false;
  return true;
}

constexpr bool rowsHaveWidth(const auto& rows, std::size_t width) {
  for (std::string_view row : rows)
    if (row.size() != width) return false;
  return true;
}

// Each run starts after a separator, except CO, which follows RD directly.
constexpr bool runStartsFollowSeparators() {
  for (const RunStart& r : kRunStarts) {
    bool afterSeparator = separatorRow(kConditions[r.row - 2]);
    if (afterSeparator == (r.kindCode == "CO")) return false;
    if (separatorRow(kConditions[r.row - 1])) return false;
  }
  return separatorRow(kConditions[kConditionRows - 1]);
}

static_assert(rowsHaveWidth(kBlockVerbs, 13));
static_assert(rowsHaveWidth(kOperations, 16));
static_assert(rowsHaveWidth(kConditions, 11));
static_assert(runStartsFollowSeparators());

constexpr std::size_t kNone = ~std::size_t{0};

// Writes the row after its key into result, or blanks when no row matched.
template <std::size_t N, std::size_t R>
bool answer(std::size_t row, const std::array<std::string_view, R>& rows, std::size_t keyWidth,
            Columns<N>& result) {
  if (row == kNone) {
    result.clear();
    return false;
  }
  // Every row holds its key and at least N characters after it (the widths
  // are checked at compile time), so the copy has a constant size.
  std::memcpy(result.data(), rows[row].data() + keyWidth, N);
  return true;
}

// A search of rows [first, last) of a table as one hash look-up: the rows'
// keys with their row numbers, the first row of a key kept, so that the
// answer is the first match of a search in stored order. Separator rows are
// left out, so no word finds one. Each table has at least twice as many
// slots as rows.
template <std::size_t Size>
using RowTable = KeyTable<std::uint8_t, Size, 0xFF>;

template <std::size_t Size, std::size_t N>
constexpr RowTable<Size> rowTable(const std::array<std::string_view, N>& rows, std::size_t width,
                                  std::size_t first, std::size_t last) {
  RowTable<Size> table;
  for (std::size_t i = first; i < last; ++i)
    if (!separatorRow(rows[i])) table.add(packWord(rows[i], width), static_cast<std::uint8_t>(i));
  return table;
}

// The row of the table whose key is the word's first `width` characters.
template <std::size_t Size>
std::size_t findKey(const RowTable<Size>& table, std::string_view word, std::size_t width) {
  std::uint8_t row = table.find(packPrefix(word, width));
  return row == 0xFF ? kNone : row;
}

constexpr auto kBlockVerbRowsTable = rowTable<32>(kBlockVerbs, 7, 0, kBlockVerbRows);
constexpr auto kRun1Table = rowTable<128>(kOperations, 7, 0, kOperationRun1Rows);
constexpr auto kRun2Table = rowTable<64>(kOperations, 7, kOperationRun1Rows, kOperationRows);

bool isCode(std::string_view code, char a, char b) {
  return code.size() == 2 && code[0] == a && code[1] == b;
}

// The first separator at or after `row` (0-based), where a named search ends.
constexpr std::size_t separatorAfter(std::size_t row) {
  while (row < kConditionRows && !separatorRow(kConditions[row])) ++row;
  return row;
}
constexpr std::size_t kGeneralEnd = separatorAfter(0);
constexpr std::array<std::size_t, kRunStarts.size()> kRunEnds = [] {
  std::array<std::size_t, kRunStarts.size()> ends{};
  for (std::size_t i = 0; i < ends.size(); ++i) ends[i] = separatorAfter(kRunStarts[i].row - 1);
  return ends;
}();

// The condition-keyword searches: XX examines every row, a kind code
// the rows from its run's start to the first separator after it, any other
// code the general run.
constexpr auto kAllConditions = rowTable<128>(kConditions, 5, 0, kConditionRows);
constexpr auto kGeneralConditions = rowTable<32>(kConditions, 5, 0, kGeneralEnd);
constexpr std::array<RowTable<32>, kRunStarts.size()> kRunConditions = [] {
  std::array<RowTable<32>, kRunStarts.size()> tables{};
  for (std::size_t i = 0; i < tables.size(); ++i)
    tables[i] = rowTable<32>(kConditions, 5, kRunStarts[i].row - 1, kRunEnds[i]);
  return tables;
}();

// The condition-keyword row that a search from the kind code finds.
std::size_t findCondition(std::string_view kindCode, std::string_view word) {
  const RowTable<32>* table = &kGeneralConditions;
  if (isCode(kindCode, 'X', 'X')) return findKey(kAllConditions, word, 5);
  for (std::size_t i = 0; i < kRunStarts.size(); ++i)
    if (isCode(kindCode, kRunStarts[i].kindCode[0], kRunStarts[i].kindCode[1]))
      table = &kRunConditions[i];
  return findKey(*table, word, 5);
}

}  // namespace

const std::array<std::string_view, kBlockVerbRows>& blockVerbTable() {
  return kBlockVerbs;
}
const std::array<std::string_view, kOperationRows>& operationTable() {
  return kOperations;
}
const std::array<std::string_view, kConditionRows>& conditionTable() {
  return kConditions;
}
bool isSeparatorRow(std::string_view row) {
  return separatorRow(row);
}

}  // namespace vocabulary

bool LOOKID(std::string_view word, Columns<6>& result) {
  std::size_t row = vocabulary::findKey(vocabulary::kBlockVerbRowsTable, word, 7);
  return vocabulary::answer(row, vocabulary::kBlockVerbs, 7, result);
}

bool LOOKVB(std::string_view word, Columns<9>& result) {
  std::size_t row = vocabulary::findKey(vocabulary::kRun1Table, word, 7);
  return vocabulary::answer(row, vocabulary::kOperations, 7, result);
}

bool LOOKV2(std::string_view word, Columns<9>& result) {
  std::size_t row = vocabulary::findKey(vocabulary::kRun2Table, word, 7);
  return vocabulary::answer(row, vocabulary::kOperations, 7, result);
}

bool LOOKCN(std::string_view kindCode, std::string_view word, Columns<6>& result) {
  return vocabulary::answer(vocabulary::findCondition(kindCode, word), vocabulary::kConditions, 5,
                            result);
}

bool LOOKCN(std::string_view kindCode, std::string_view word) {
  return vocabulary::findCondition(kindCode, word) != vocabulary::kNone;
}

}  // namespace krv::analyser
