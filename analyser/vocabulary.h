// The language's vocabulary: the block-verb table, the operation table and
// the condition-keyword table, and their four lookups. The tables are
// constant data; both translator passes search the same rows the same way.
#pragma once

#include <array>
#include <string_view>

#include "recfile/columns.h"

namespace krv::analyser {

// Each lookup tells whether a row matched and writes the characters that
// follow the key in that row into `result`, all blank when none matched.

// Block verbs, compared on the first 7 characters of the word. The result is
// family digit, verb code and the 3-character label prefix; callers keep 5.
bool LOOKID(std::string_view word, Columns<6>& result);
// Operations written with the operation word first (run 1), compared on 7
// characters; the result is the row's nine attribute digits.
bool LOOKVB(std::string_view word, Columns<9>& result);
// Operations written with factor 1 first (run 2), likewise.
bool LOOKV2(std::string_view word, Columns<9>& result);
// Condition keywords, compared on the first 5 characters of the word,
// searched from the run that the two-letter kind code names (AR, CH, CO, LK,
// RD, TB, TZ; XX and any other code start at the first row). A separator row
// ends the search except for XX, which examines every row. The result is
// kind digit, polarity flag ("N" or blank) and the digits H, L, E, C.
bool LOOKCN(std::string_view kindCode, std::string_view word, Columns<6>& result);
// The same search when only the found flag is wanted.
bool LOOKCN(std::string_view kindCode, std::string_view word);

namespace vocabulary {
constexpr std::size_t kBlockVerbRows = 12;
constexpr std::size_t kOperationRows = 68;
constexpr std::size_t kOperationRun1Rows = 46;  // rows 1-46; run 2 is rows 47-68
constexpr std::size_t kConditionRows = 57;

// The rows as stored, for inspection: 13, 16 and 11 characters each.
const std::array<std::string_view, kBlockVerbRows>& blockVerbTable();
const std::array<std::string_view, kOperationRows>& operationTable();
const std::array<std::string_view, kConditionRows>& conditionTable();
// True for a separator row of the condition-keyword table.
bool isSeparatorRow(std::string_view row);
}  // namespace vocabulary

}  // namespace krv::analyser
