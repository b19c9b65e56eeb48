#include "analyser/vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace krv::analyser {
namespace {

TEST(VocabularyTables, HoldExactlyTheirRows) {
  EXPECT_EQ(vocabulary::blockVerbTable().size(), 12u);
  EXPECT_EQ(vocabulary::operationTable().size(), 68u);
  EXPECT_EQ(vocabulary::kOperationRun1Rows, 46u);
  EXPECT_EQ(vocabulary::conditionTable().size(), 57u);
  int separators = 0;
  for (std::string_view row : vocabulary::conditionTable())
    separators += vocabulary::isSeparatorRow(row) ? 1 : 0;
  EXPECT_EQ(separators, 7);
  EXPECT_EQ(vocabulary::operationTable()[0], "ACQ    007213004");
  EXPECT_EQ(vocabulary::operationTable()[45], "Z-SUB  003012345");
  EXPECT_EQ(vocabulary::operationTable()[46], "ACQ    007123004");
  EXPECT_EQ(vocabulary::operationTable()[67], "TAG    000120003");
}

struct Row {
  const char* lookup;  // which lookup, and the kind code for LOOKCN
  const char* word;
  const char* result;  // nullptr: not found
};

// Each row: a word, the lookup that searches for it and the characters it
// must return.
const Row kRows[] = {
    {"LOOKID", "IF", "1IF#IF"},
    {"LOOKID", "ELSEIF", "1EI#IF"},
    {"LOOKID", "ELSE", "1EL#IF"},
    {"LOOKID", "ENDLOOP", "3EL#LP"},
    {"LOOKID", "ENDLOOPX", "3EL#LP"},  // 7 characters compared
    {"LOOKID", "EXITIF", "3EX#DO"},
    {"LOOKID", "ENDSEL", "2ES#CS"},
    {"LOOKID", "ELSEIFX", nullptr},
    {"LOOKID", "if", nullptr},  // no case folding
    {"LOOKID", "", nullptr},
    {"LOOKVB", "ADD", "003312345"},
    {"LOOKVB", "Z-ADD", "003012345"},
    {"LOOKVB", "SETON", "010010000"},
    {"LOOKVB", "READ", "008012003"},
    {"LOOKVB", "MOVEAXYZ", nullptr},
    {"LOOKVB", "CHAIN", nullptr},  // run 2 only
    {"LOOKVB", "READE", nullptr},
    {"LOOKV2", "ADD", "003123456"},
    {"LOOKV2", "CHAIN", "007123004"},
    {"LOOKV2", "COMPL", "039123004"},
    {"LOOKV2", "LOKUP", "004123400"},
    {"LOOKV2", "SHTDN", "002010002"},
    {"LOOKV2", "TAG", "000120003"},
    {"LOOKV2", "MOVE", nullptr},  // run 1 only
    {"XX", "HI", "9 1001"},
    {"XX", "EQ", "9 0013"},      // the general run comes first
    {"XX", "GE", "4 1010"},      // the first run that has it
    {"XX", "NEOF", "8N0010"},    // separators do not stop an all-kinds search
    {"XX", "MIXEDX", "5 0102"},  // 5 characters compared
    {"XX", "eq", nullptr},
    {"XX", "\xFF\xFF\xFF\xFF\xFF", nullptr},  // a separator is no keyword
    {"CO", "HI", nullptr},                    // HI and LO only in the general run
    {"AR", "LO", nullptr},
    {"CO", "EQ", "9 0011"},
    {"CO", "EOF", nullptr},
    {"RD", "EOF", "8 0010"},
    {"RD", "NEOF", "8N0010"},
    {"RD", "EQ", "9 0011"},  // no separator between the RD and CO runs
    {"RD", "NE", "9 1101"},
    {"RD", "GE", "9 1011"},
    {"LK", "NF", "4N0010"},
    {"LK", "F", "4 0010"},
    {"CH", "F", "7N1000"},
    {"CH", "NF", "7 1000"},
    {"CH", "ER", "7 0100"},
    {"CH", "EOF", nullptr},  // ends at the separator after the CH run
    {"TB", "MIXEDX", "5 0100"},
    {"TB", "NOFF", "5N1000"},
    {"TZ", "Y", "6 1001"},
    {"TZ", "NZ", "6 1101"},
    {"AR", "Z", "3 0011"},
    {"AR", "NM", "3 1011"},
    {"ZZ", "P", "3 1001"},  // any other code searches the general run
    {"ZZ", "NP", nullptr},
};

TEST(VocabularyLookups, Table) {
  for (const Row& row : kRows) {
    std::string lookup = row.lookup;
    bool found = false;
    std::string result;
    if (lookup == "LOOKID") {
      Columns<6> r("garbage");
      found = LOOKID(row.word, r);
      result = r.text();
    } else if (lookup == "LOOKVB" || lookup == "LOOKV2") {
      Columns<9> r("garbage");
      found = lookup == "LOOKVB" ? LOOKVB(row.word, r) : LOOKV2(row.word, r);
      result = r.text();
    } else {
      Columns<6> r("garbage");
      found = LOOKCN(lookup, row.word, r);
      result = r.text();
      EXPECT_EQ(LOOKCN(lookup, row.word), found) << row.lookup << " " << row.word;
    }
    EXPECT_EQ(found, row.result != nullptr) << row.lookup << " " << row.word;
    EXPECT_EQ(result, row.result ? row.result : std::string(result.size(), ' '))
        << row.lookup << " " << row.word;
  }
}

// Every row of every run is found by its own run's code (the CO rows through
// RD, whose run goes on into them), and by an all-kinds search.
TEST(VocabularyLookups, EveryKeywordIsFoundInItsRun) {
  const char* codes[] = {"XX", "AR", "LK", "TB", "TZ", "CH", "RD"};
  std::size_t run = 0;
  std::set<std::string> seen;  // words met earlier in the same run
  for (std::string_view row : vocabulary::conditionTable()) {
    if (vocabulary::isSeparatorRow(row)) {
      ++run;
      seen.clear();
      continue;
    }
    std::string word(row.substr(0, 5));
    Columns<6> own;
    ASSERT_TRUE(LOOKCN(codes[run], word, own)) << word;
    if (seen.insert(word).second) {
      EXPECT_EQ(own.text(), row.substr(5)) << word;
    }
    EXPECT_TRUE(LOOKCN("XX", word)) << word;
  }
  EXPECT_EQ(run, 7u);
}

}  // namespace
}  // namespace krv::analyser
