// What krv tells about one program: its errors, each with the notes that
// belong to it, and its file failures. Errors are said the way editors and
// CI parsers read them:
//
//   PAY.krv:12: error 215: ELSEIF, ELSE or ENDIF without an open IF
//   PAY.krv:12: error 107: ... (in member PAYCALC, line 3, called from PAY.krv:12)
//   PAY.krv:4: note: the IF block opened here is not closed
//   krv: PAY.krv: No such file or directory
//
// A program may have hundreds of thousands of errors, so each is kept in a
// few bytes (its place, its number and its text, each text kept once), and
// past a few thousand they wait in a temporary file. Putting them in line
// order merges the runs in which they were found, read back from there; a
// long report is cut into stretches of lines, each merged and made on a
// thread of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/linemap.h"
#include "driver/origin.h"
#include "driver/texttable.h"

namespace krv::driver {

struct Diagnostic {
  Origin at;
  int number = 0;    // three digits; 0 for a note
  std::string text;  // the error's text (with its detail), or the note
};

class Diagnostics {
 public:
  std::vector<std::string> fails;  // file failures, already said in full
  int errors = 0;

  void error(const Origin& at, int number, const std::string& detail = {});
  void note(const Origin& at, const std::string& text);
  void failure(const std::string& name, const std::string& reason);

  // A text kept once, for callers that say one text many times: an error's
  // detail or a note, given by the number returned.
  std::uint32_t keep(std::string_view text) { return intern(text); }
  void errorWith(const Origin& at, int number, std::uint32_t kept);
  void noteWith(const Origin& at, std::uint32_t kept);

  // An error whose number is known only once all of it is found: kept with
  // this number, given its own when the report is made by numberByText.
  static constexpr int kNumberedLater = -1;
  // Every error kept with kNumberedLater gets the number its text has here
  // (by the kept text's number; past the end: 0), or is left out with its
  // notes where that is 0; `errors` counts those left in from now on.
  void numberByText(std::vector<int> numbers);

  Diagnostics() = default;
  Diagnostics(Diagnostics&&) = default;
  Diagnostics& operator=(Diagnostics&&) = default;

  static constexpr std::size_t kInMemory = 4096;  // errors and notes kept before the file

  // The errors and notes kept, those numbered later included.
  std::size_t size() const;

  // The errors and notes of `other` (which has adopted nothing and numbers
  // nothing later) after these; an error for which `drop` (given its index
  // in `other`) is true is left out with its notes.
  void append(const Diagnostics& other, const std::function<bool(std::size_t)>& drop = {});
  // The same without copying: `later` is kept as it is, with its own file
  // and texts, and read in its place when the report is made. Nothing is
  // added to these after it.
  void adopt(Diagnostics&& later);

  // Errors with their notes, ordered by the line they are reported at; the
  // order among one line's errors is the order they were found in. Nothing
  // is added after it.
  void sortByLine();

  // Each error and note, in line order once sorted.
  void forEach(const std::function<void(const Diagnostic&)>& visit) const;
  // Each line of the report (see formatDiagnostic) appended to `out`, in the
  // order forEach gives; `flush` is called whenever `out` holds a block.
  void format(std::string_view file, std::string& out,
              const std::function<void(std::string&)>& flush) const;
  // The same lines handed to `write` a block at a time, in the same order,
  // merged and formatted on up to `threads` threads beside this one.
  void format(std::string_view file, const std::function<void(std::string_view)>& write,
              unsigned threads) const;

 private:
  struct Item {
    LineMap::Place at;
    std::uint32_t text;  // its number in texts_: an error's detail, or the note
    int number;
  };
  struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  class Reader;
  struct Run {
    const Diagnostics* part;
    std::size_t from, to;
  };
  // Where a group (an error and its notes) starts: every run's first one and
  // then one every kSampleEvery items or so, for cutting a report into
  // stretches without reading it all.
  struct Sample {
    std::size_t index;
    long line;
  };
  static constexpr std::size_t kSampleEvery = 512;  // items between two samples of a run
  class Merge;

  std::uint32_t intern(std::string_view text) { return texts_.keep(text); }
  void push(const Item& item);
  void add(const LineMap::Place& at, int number, std::string_view text);
  void spill();
  // Items in the temporary file, a block of kBlockItems at a time, each
  // number (a line as the difference from the line before) in as few bytes
  // as it needs: a file about a third of the size of the items in memory,
  // less to write, read back and free.
  static constexpr std::size_t kBlockItems = 256;
  static void pack(const Item* from, const Item* to, std::string& out);
  // The items packed in [from, to) appended to `out`; false for bytes that
  // are no packed items.
  static bool unpack(const char* from, const char* to, std::vector<Item>& out);
  Diagnostic shown(const Item& item) const;
  // The item's line of the report and its line end.
  void appendLine(std::string& out, std::string_view file, const Item& item) const;
  // The number an error is reported with: its own, or the one given by
  // numberByText; 0 for an error left out.
  int numberOf(const Item& item) const {
    if (item.number != kNumberedLater) return item.number;
    return item.text < numbers_.size() ? numbers_[item.text] : 0;
  }
  void sample(std::size_t index, long line);
  std::size_t ownSize() const { return spilled_ + items_.size(); }
  void sortOwn();
  std::vector<Run> runs() const;
  // Each item, the part it belongs to beside it, in report order.
  template <typename Visit>
  void visitItems(const Visit& visit) const;

  std::vector<Item> items_;  // the newest, not yet in the file
  std::unique_ptr<std::FILE, CloseFile> file_;
  std::size_t spilled_ = 0;               // items in the file, before those in items_
  std::vector<std::uint64_t> blockEnds_;  // where each block in the file ends
  bool memoryOnly_ = false;               // the file could not be written: all stay in items_
  std::vector<std::size_t> runs_;         // where each run in line order starts
  std::vector<Sample> samples_;           // in the order of the items
  std::vector<std::uint32_t> later_;      // errors numbered later, by their text
  std::vector<int> numbers_;              // their numbers, by their text
  long lastLine_ = 0;                     // the line of the last group pushed
  bool sorted_ = false;                   // sortByLine has been called
  std::vector<Diagnostics> parts_;        // adopted, in order, after the items here
  LineMap places_;                        // the member names of the places
  TextTable texts_;
};

// ":LINE" after a file's name, or nothing for line 0 (the file as a whole).
std::string lineSuffix(long line);

// One line of the report, without its line end.
std::string formatDiagnostic(const std::string& file, const Diagnostic& d);
// The same line appended to `out`: `text` is the note, or the error's text
// to which `detail` (when not empty) is added after a colon.
void appendDiagnostic(std::string& out, std::string_view file, long line, std::string_view member,
                      int memberLine, int number, std::string_view text,
                      std::string_view detail = {});

// Every line of the report, each ended by a line feed.
std::string formatAll(const std::string& file, const Diagnostics& diags);
// The same lines written to `out` as they are made.
void writeAll(std::FILE* out, const std::string& file, const Diagnostics& diags);

}  // namespace krv::driver
