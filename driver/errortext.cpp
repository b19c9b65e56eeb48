/*
 * Turns numbers into words: error numbers for the lines of a report, halt numbers for failures of
 * files and of the member library. The two kinds have separate tables and separate lookups,
 * because the same number can mean different things in each. errorText answers from an array
 * filled on its first call out of the analyser's texts and kTexts. haltReason words the file and
 * line failures itself, looks the others up in kLibraryFailures, and adds the system's reason
 * where the case uses one.
 */
#include "driver/errortext.h"

#include <cerrno>
#include <cstring>

namespace krv::driver {

namespace {

// The text is a view that owns nothing, so an entry must point at characters that outlive every
// caller, as the string literals below do.
struct Entry {
  int number;
  std::string_view text;
};

// The analyser's numbers 01-09, the same in both phases.
constexpr std::string_view kAnalyserTexts[] = {
    "a word follows AND or OR at the end of the condition",
    "too many words in the statement",
    "a quoted literal is not closed within 10 characters",
    "more generated lines waiting than the line queue holds",
    "a line taken back from an empty line queue",
    "more than 10 lines generated for one statement",
    "the condition keyword does not fit the operation",
    "the condition keyword belongs to another kind of operation",
    "only IF, ELSEIF, EXITIF, DO and CASE may go on in the next line",
};

// The order of the entries does not matter to the lookup. An entry for 101-109 or 201-209 would
// have no effect here, since errorText takes those from kAnalyserTexts first.
constexpr Entry kTexts[] = {
    {110, "the macro call or COPY took no line from its member"},
    {111, "a macro body line with another form type than its MACRO line"},
    {112, "macro definition not ended by MEND"},
    {114, "a statement line or a comment must continue the condition here"},
    {115, "ANDDO in a condition that goes on in the next line"},
    {116, "no block statement, operation or directive, and no member of that name"},
    {117, "MEND outside a member"},
    {120, "a member called from a member may not call another member"},
    {121, "COPY of a member that is not in the library"},
    {122, "more than 24 field lines in one repeated output group"},
    {199, "more than 8 indicators after SAVE"},

    {210, "a block is still open"},
    {211, "CASE or ENDSEL must follow SELECT"},
    {212, "a statement line or a comment must continue the condition here"},
    {213, "ANDDO in a condition that goes on in the next line"},
    {214, "unknown block statement, or unknown operation after ANDDO"},
    {215, "ELSEIF, ELSE or ENDIF without an open IF"},
    {217, "ELSEIF or ELSE after ELSE"},
    {218, "only a CASE with a condition may go on in the next line"},
    {219, "CASE or ENDSEL without an open SELECT"},
    {221, "an outcome already covered by an earlier CASE"},
    {222, "a second DEFAULT"},
    {224, "ENDSEL of a SELECT without a CASE"},
    {225, "DEFAULT in a three-way SELECT"},
    {226, "a three-way CASE takes one keyword"},
    {227, "the CASE keyword does not fit the SELECT's operation"},
    {228, "CASE without values"},
    {229, "the stored CASE condition is out of range"},
    {230, "a three-way SELECT needs the second and third work indicators"},
    {231, "the SELECT's condition is no comparison, or its operation is unknown"},
    {232, "EXITIF or ENDLOOP without an open LOOP"},
    {234, "the LOOP has no exit"},
    {235, "ENDDO without an open DO"},
    {236, "DO without UNTIL, WHILE, TIMES or FROM"},
    {237, "DO with both UNTIL and WHILE"},
    {238, "DO with both TIMES and FROM"},
    {239, "DO FROM without TO"},
    {240, "the DO has no clause and no exit"},
    {241, "the UNTIL condition runs beyond its stored lines"},
    {242, "ANDDO on DO or ENDDO"},
    {244, "LEVEL USING names the same work indicator twice"},
    {245, "a READ condition takes only EOF or NEOF"},
    {246, "no condition recognised"},
    {247, "FIRST on a continuation line"},
    {248, "FIRST with an indicator in a condition that goes on"},
    {249, "FIRST takes 0 to 7 or CYCLE"},
    {250, "the condition's operation is not recognised"},
    {251, "a continuation line changes the kind of condition"},
    {253, "the statement does not belong to the innermost open block"},
    {254, "a label slot out of range"},
    {256, "more than 50 CASE entries"},
    {257, "the statement does not belong to the innermost open block"},
    {258, "more than 40 labels in open blocks"},
    {259, "no free label slot"},
    {260, "more than 9 nested blocks"},
    {261, "more than 10 stored condition lines"},
    {262, "the condition line pointer fell below 1"},
    {263, "a block closed with no block open"},
    {264, "BEGSR or ENDSR inside an open block"},
    {265, "the condition that goes on is never completed"},

    {labelcheck::kUndefined, "GOTO to a label that no TAG or ENDSR defines"},
    {labelcheck::kDefinedTwice, "label defined more than once"},
    {labelcheck::kAmbiguous, "GOTO to a label that is defined more than once"},
    {labelcheck::kNoLabel, "GOTO without a label"},
};

// These numbers overlap those of kTexts and must not be merged with them: 210 is an open block
// there, but an index out of step with its data file here.
constexpr Entry kLibraryFailures[] = {
    {201, "the data file cannot be created"},
    {202, "the index file cannot be created"},
    {203, "the data file (.DBF) cannot be opened"},
    {204, "the index file (.NDX) cannot be opened"},
    {205, "the data file holds fewer records than its header says"},
    {206, "not a dBASE III data file"},
    {207, "not a dBASE III index file"},
    {208, "not a member library (record length, key field or index expression)"},
    {209, "the index is damaged"},
    {210, "the index and the data file are out of step"},
    {211, "a write to a library opened for reading only"},
    {212, "writing is refused or the disk is full"},
    {213, "reading is refused"},
    {214, "a rewrite without a record found"},
    {215, "a record of the wrong length"},
    {216, "an impossible layout"},
    {217, "the library is not open"},
};

// A linear search over [first, last). The first entry with the number wins, and an empty view
// means there is none, which haltReason tests for.
std::string_view find(const Entry* first, const Entry* last, int number) {
  for (const Entry* e = first; e != last; ++e)
    if (e->number == number) return e->text;
  return {};
}

}  // namespace

// The view returned points into a string literal, so callers may keep it. Gaps in the numbering,
// such as 113, give an empty view.
std::string_view errorText(int number) {
  // Looked up once for each error of a report: a table by number, made on
  // the first call.
  struct ByNumber {
    // Indexed by the error number itself; slots 0 to 99 are not filled and stay empty views.
    std::string_view texts[1000];
    ByNumber() {
      for (int n = 100; n < 1000; ++n) {
        // 207 splits into phase 2 and own 7, so it takes kAnalyserTexts[6], the same text as 107.
        // 301 has phase 3 and is looked up in kTexts.
        int phase = n / 100, own = n % 100;
        if ((phase == 1 || phase == 2) && own >= 1 && own <= 9)
          texts[n] = kAnalyserTexts[static_cast<std::size_t>(own - 1)];
        else
          texts[n] = find(std::begin(kTexts), std::end(kTexts), n);
      }
    }
  };
  // A local static is constructed once even if several threads make the first call together; after
  // that a call only indexes the array.
  static const ByNumber table;
  if (number < 0 || number >= 1000) return {};
  return table.texts[number];
}

// systemError is an errno value, with 0 for no known cause.
std::string haltReason(int haltNumber, int systemError) {
  // Copied into a string at once, because a later strerror call may overwrite its buffer. Zero is
  // kept away from strerror, which would describe it as success.
  std::string system = systemError != 0 ? std::strerror(systemError) : "failed";
  switch (haltNumber) {
    case 31:
    case 41:
    case 33:
    case 43:
      return system;
    case 32:
    case 42:
      return "cannot be created: " + system;
    case 34:
    case 44:
      // A failed write without an errno is put down to a full disk, so 34 with 0 gives "cannot be
      // written: disk full".
      return "cannot be written: " + (systemError != 0 ? system : std::string("disk full"));
    // While phase one runs, runDirectory replaces this text and the next for a SOURCE.DAT whose
    // first line ends with LF alone.
    case 81:
      return "the last line has no line end";
    case 82:
      return "a line is longer than 256 characters";
    default:
      break;
  }
  std::string_view library =
      find(std::begin(kLibraryFailures), std::end(kLibraryFailures), haltNumber);
  // A pair held by a run that updates it cannot be opened until that run ends.
  if (haltNumber == 203 && systemError == EWOULDBLOCK) return "in use by a run that updates it";
  // Only the two open failures carry the system's reason; 212, for example, gives its table text
  // whatever systemError is.
  if ((haltNumber == 203 || haltNumber == 204) && systemError != 0)
    return std::string(library) + ": " + system;
  if (!library.empty()) return std::string(library);
  // A number in neither the switch nor the table still gives a message: 99 becomes "failure 99".
  return std::string("failure ") + std::to_string(haltNumber);
}

}  // namespace krv::driver
