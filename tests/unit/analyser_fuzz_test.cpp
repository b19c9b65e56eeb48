// Arbitrary statement records, with every combination of the analyser's
// input flags, through analyseStatement and buildOperationLine: nothing may
// crash or reach outside a record, a slot or the queue (out-of-range column
// and slot accesses stop the program, and the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analyser/analyser.h"

namespace krv::analyser {
namespace {

// The vocabulary of the random records: verbs, keywords, relations and operands, mixed with near
// misses such as ENDLOOPX, quotes left open and control bytes. Words are drawn by index with equal
// chance, so adding, removing or moving one changes the records that the fixed seed yields.
const char* const kWords[] = {"IF",
                              "ELSEIF",
                              "ELSE",
                              "ENDIF",
                              "SELECT",
                              "CASE",
                              "ENDSEL",
                              "LOOP",
                              "ENDLOOP",
                              "DO",
                              "EXITIF",
                              "ENDDO",
                              "ENDLOOPX",
                              "ADD",
                              "SUB",
                              "MULT",
                              "DIV",
                              "Z-ADD",
                              "Z-SUB",
                              "MOVE",
                              "MOVEL",
                              "COMP",
                              "COMPL",
                              "LOKUP",
                              "CHAIN",
                              "READ",
                              "READE",
                              "TESTB",
                              "TESTZ",
                              "SETON",
                              "SETOF",
                              "EXCPT",
                              "BITON",
                              "BEGSR",
                              "ENDSR",
                              "SHTDN",
                              "MACRO",
                              "MEND",
                              "COPY",
                              "LEVEL",
                              "TAG",
                              "GOTO",
                              "TO",
                              "FROM",
                              "BY",
                              "RPG",
                              "USING",
                              "WHILE",
                              "UNTIL",
                              "TIMES",
                              "TIME",
                              "AND",
                              "OR",
                              "ANDDO",
                              "SAVE",
                              "PREFIX-",
                              "SELECT-",
                              "FIRST-",
                              "=",
                              "EXITSR",
                              "NEXTDO",
                              "NEXTLOOP",
                              "EXITDO",
                              "EXITLOOP",
                              "EXITALL",
                              "EXITLOOPXY",
                              "EQ",
                              "NE",
                              "LT",
                              "GT",
                              "LE",
                              "GE",
                              "HI",
                              "LO",
                              "EOF",
                              "NEOF",
                              "F",
                              "NF",
                              "ER",
                              "ON",
                              "OFF",
                              "MIXED",
                              "NMX",
                              "NON",
                              "NOFF",
                              "Y",
                              "NY",
                              "X",
                              "NX",
                              "Z",
                              "NZ",
                              "P",
                              "M",
                              "EQ-41",
                              "EOF-50",
                              "P-",
                              "50-ON",
                              "50-OFF",
                              "01+02-ON",
                              "A-B",
                              "-",
                              "--",
                              "-ADD",
                              "5",
                              "50",
                              "99",
                              "00",
                              "5.2H",
                              "15.2H",
                              "H",
                              ".5",
                              "1234567",
                              ",",
                              ".",
                              ".X",
                              "'IT''S'",
                              "'ABCDEFGHIJK",
                              "'",
                              "''",
                              "'A B'",
                              "N50",
                              "ABCDEFGHIJKLMNOP",
                              "TABA",
                              "TABB",
                              "ZERO",
                              "BLANK",
                              "SPACE",
                              "DEFAULT",
                              "\xFF",
                              "\t",
                              "\x01",
                              "A",
                              "B",
                              "FLD",
                              "ARR"};

// Makes either a record of pure noise or a plausible one strung together from kWords. The second
// kind gets further into the analyser, as its words are ones that statements use.
StmtLine randomRecord(std::mt19937& rng, bool shortStart) {
  // The byte range is drawn as int and cast later, because the standard does not allow a character
  // type for this distribution.
  std::uniform_int_distribution<int> byte(0, 255), pct(0, 99), gap(0, 12);
  std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
  StmtLine line;
  // About one record in five is noise in all its columns, including the mark and form type;
  // shortStart plays no part in these.
  if (pct(rng) < 20) {
    for (int c = 1; c <= StmtLine::kSize; ++c) line.put(c, static_cast<char>(byte(rng)));
    return line;
  }
  // C stands three times among seven entries, so it comes up in three of seven worded records.
  const char forms[] = {'C', 'C', 'C', ' ', 'I', 'O', 'H'};
  line.put(5, '+');
  line.put(6, forms[std::uniform_int_distribution<std::size_t>(0, std::size(forms) - 1)(rng)]);
  std::string text;
  // From column 3, 78 characters reach column 80. With shortStart the text therefore also lands on
  // the columns where the mark and form type were just put.
  while (text.size() < 78) {
    // One time in 13 there is no gap and two words run together, as in IFADD. Otherwise a second
    // draw gives one to three blanks: a 5 gives 1 + 5 % 3 = 3.
    text.append(static_cast<std::size_t>(gap(rng) == 0 ? 0 : 1 + gap(rng) % 3), ' ');
    // Now and then this stretches the gap to as many as 14 blanks.
    if (pct(rng) < 5) text.append(11, ' ');
    text += kWords[word(rng)];
  }
  line.write(shortStart ? 3 : 8, text);
  return line;
}

TEST(AnalyserFuzz, ArbitraryRecordsStayInsideEveryRecordAndTable) {
  // A fixed seed makes a failure repeat on the next run, given the same standard library: the
  // engine's sequence is standardised, but the way distributions use it is not.
  std::mt19937 rng(20240611);
  // Both ranges go beyond sensible values on purpose: start slots of 0 and below, and a position
  // of 0 although columns count from 1.
  std::uniform_int_distribution<int> pct(0, 99), opStart(-2, 17), position(0, 20);
  // The last two entries, blanks and a pair of 0xFF bytes, stand for a verb code that is no known
  // word.
  const char* const codes[] = {"IF", "EI", "EX", "DO", "CS", "SL", "EL", "  ", "\xFF\xFF"};
  ErrorSlot errors;
  long written = 0;
  // The writer only counts; what the lines contain is not examined here.
  LineQueue queue(errors, [&written](CalcLine&) { ++written; });
  // The analysis, the build result, the queue and the analyser live through the whole loop, so
  // each call starts from what earlier records left behind, apart from the members reset by hand
  // below.
  Analysis stmt;
  BuildResult built;
  Analyser a(errors, queue, stmt, built);

  for (int i = 0; i < 200000; ++i) {
    // The low four bits are the flags, so 200000 records give each combination 12500 turns. With i
    // = 5 the bits are 0101: shortStart and firstOnly are on, and continuation is off.
    unsigned flags = static_cast<unsigned>(i) % 16;  // every combination in turn
    bool shortStart = flags & 1, continuation = flags & 2, firstOnly = flags & 4;
    StmtLine record = randomRecord(rng, shortStart);
    // The same record is analysed three times. Variant 0 builds from the analysis as it stands,
    // variant 1 flips blockVerb first, and variant 2 overwrites the positions.
    for (int variant = 0; variant < 3; ++variant) {
      errors.clear();
      // One time in ten the quote is some other character, with a code from 20 to 119, so it can
      // be a letter or digit that also occurs inside the words.
      a.quoteChar = pct(rng) < 90 ? '\'' : static_cast<char>(pct(rng) + 20);
      // Sometimes left on, as though the statement before had asked for a continuation.
      stmt.continuesNext = pct(rng) < 20;
      // The mark is on whenever bit 8 is clear, and in a tenth of the other cases, so skipped
      // records get their share of the runs without taking half of them.
      analyseStatement(a, {.line = record,
                           .analyseMark = (flags & 8) == 0 || pct(rng) < 10,
                           .shortStart = shortStart,
                           .isContinuation = continuation,
                           .firstTokenOnly = firstOnly});

      ASSERT_GE(stmt.tokenCount, 0);
      ASSERT_LE(stmt.tokenCount, Analyser::kSlots);
      if (errors.errorSet) {
        // Read before the builder runs, so these three numbers limit what the analysis alone may
        // report.
        int e = errors.errorNumber;
        ASSERT_TRUE(e == 1 || e == 2 || e == 3) << e;
      }
      // The analysis must hand back the statement text as it came in, whatever the flags, noise
      // records included. Columns after 74 are not compared.
      ASSERT_EQ(stmt.stmtLine.get(1, 74), record.get(1, 74));

      // The builder as either pass may call it: on and off a block
      // statement, from any slot, sometimes with positions set by hand.
      if (variant == 1) stmt.blockVerb = !stmt.blockVerb;
      // Slot 1 is the normal start for a statement that is no block statement. The other cases
      // draw from -2 to 17, whether or not the analysis filled that slot.
      int start = variant == 0 && !stmt.blockVerb ? 1 : opStart(rng);
      Columns<2> verbCode(codes[static_cast<std::size_t>(pct(rng)) % std::size(codes)]);
      // Doubling gives even values from 0 to 198, which fit the byte and leave its lowest bit
      // clear.
      built.condFlags = static_cast<std::uint8_t>(pct(rng) * 2);
      built.indicatorPlaced = false;
      if (variant == 2) {
        stmt.pos.posCond = position(rng);
        // Half the time the dash position equals the condition position, a coincidence that
        // independent draws from 21 values would seldom produce.
        stmt.pos.posDash = pct(rng) < 50 ? stmt.pos.posCond : position(rng);
        stmt.pos.posTo = position(rng);
        stmt.pos.posLength = position(rng);
      }
      // Five times in a hundred the capacity is a value from -40 to 59. The count must stay within
      // kSize even then, so the queue cannot rely on its capacity being sensible.
      queue.queueCapacity = pct(rng) < 95 ? 10 : pct(rng) - 40;
      buildOperationLine(a, {.opStart = start, .verbCode = verbCode});
      ASSERT_LE(queue.queueCount, LineQueue::kSize);
      flushQueue(queue, built.calcLine);
      // A flush has to leave the queue empty and its mode at 0, as the next variant uses the same
      // queue without resetting it.
      ASSERT_EQ(queue.queueCount, 0);
      ASSERT_EQ(queue.queueMode, 0);
    }
  }
  // Fails if no line ever reached the writer, in which case the loop would have passed without
  // exercising the output side.
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace krv::analyser
