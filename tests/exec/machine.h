// The data side of an RPG II calculation run: fields, indicators, files and
// arrays that a test hands in, and the operations on them. Both the
// interpreter of OUTPUT.DAT and the direct meaning of a random program work
// on this machine, so that their results compare field by field.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace krv::exec {

__extension__ using Wide = __int128;

// A field as the program defines it: numeric with length and decimals, or
// character with length.
struct Field {
  bool numeric = false;
  int length = 0;
  int decimals = 0;
  Wide value = 0;    // numeric: the number times 10^decimals
  std::string text;  // character: exactly `length` characters
};

// An operand read from factor 1 or factor 2: a number with its scale, or a
// character string; `digits` is its length in digits for MOVE.
struct Value {
  bool numeric = false;
  Wide value = 0;
  int scale = 0;
  int digits = 0;
  std::string text;
};

// One record of a file a test gives: field name and value, as text (a
// number in the form of a numeric literal).
using Record = std::vector<std::pair<std::string, std::string>>;

struct TestFile {
  std::vector<Record> records;
  std::string keyField;  // CHAIN compares factor 1 with this field
  size_t next = 0;       // READ position
};

// The resulting indicators of an operation (columns 54-59), blank when
// not given.
struct Resulting {
  std::string hi, lo, eq;
};

// A run stops on the first thing the machine cannot carry out; the message
// says what.
struct RunError {
  std::string message;
};

class Machine {
 public:
  std::map<std::string, Field> fields;
  std::map<std::string, bool> indicators;
  std::map<std::string, TestFile> files;
  // Arrays and tables: name -> elements (all of one field's attributes).
  std::map<std::string, std::vector<Field>> arrays;
  std::map<std::string, size_t> tableCurrent;  // table name -> current element
  std::vector<std::string> trace;
  // Fields and indicators that EXCPT shows in its trace event.
  std::vector<std::string> shownFields, shownIndicators;

  // Defines a field; a second definition must agree with the first.
  void define(const std::string& name, bool numeric, int length, int decimals);
  // Defines an array of `count` elements, each with the given attributes;
  // `values` are literals.
  void defineArray(const std::string& name, bool numeric, int length, int decimals,
                   const std::vector<std::string>& values);

  bool indicator(const std::string& name) const;
  void setIndicator(const std::string& name, bool on);

  // A factor: literal, field, array element (ARR,3 or ARR,IX), table.
  Value read(const std::string& factor) const;
  void store(const std::string& result, Wide value, int scale, bool halfAdjust,
             const Resulting& ind);

  void add(const std::string& f1, const std::string& f2, const std::string& res, bool h,
           const Resulting& ind);
  void sub(const std::string& f1, const std::string& f2, const std::string& res, bool h,
           const Resulting& ind);
  void zadd(const std::string& f2, const std::string& res, bool h, const Resulting& ind,
            bool negate);
  void mult(const std::string& f1, const std::string& f2, const std::string& res, bool h,
            const Resulting& ind);
  void div(const std::string& f1, const std::string& f2, const std::string& res, bool h,
           const Resulting& ind);
  void move(const std::string& f2, const std::string& res, bool left, const Resulting& ind);
  void comp(const std::string& f1, const std::string& f2, const Resulting& ind);
  void bits(const std::string& f2, const std::string& res, bool on);
  void testb(const std::string& f2, const std::string& res, const Resulting& ind);
  void testz(const std::string& res, const Resulting& ind);
  void lokup(const std::string& f1, const std::string& f2, const std::string& res,
             const Resulting& ind);
  void readFile(const std::string& file, const Resulting& ind);
  void chain(const std::string& f1, const std::string& file, const Resulting& ind);
  void excpt(const std::string& name);

  // The outcomes behind the operations above, for a caller that wants the
  // answer rather than indicators: -1, 0, 1 as f1 compares with f2; whether
  // a record was read (false at the end of the file); whether CHAIN found
  // one; TESTB 1 all bits off, -1 mixed, 0 all on; TESTZ 1 plus zone, -1
  // minus zone, 0 other; LOKUP 1 higher, -1 lower, 0 equal element found, 2
  // none (the index and table element move as the operation moves them).
  int compareFactors(const std::string& f1, const std::string& f2) const;
  bool readRecord(const std::string& file);
  bool chainRecord(const std::string& f1, const std::string& file);
  int testbOutcome(const std::string& f2, const std::string& res) const;
  int testzOutcome(const std::string& res) const;
  int lokupOutcome(const std::string& f1, const std::string& f2, const std::string& res,
                   bool wantHi, bool wantLo, bool wantEq);

  // Every field and indicator, one per line, for comparing two runs.
  std::string dump() const;
  // The shown fields and indicators, for a trace event.
  std::string snapshot() const;

 private:
  Field& fieldOf(const std::string& name);
  const Field* elementOf(const std::string& factor) const;
  Field* elementOf(const std::string& factor);
  void setResulting(const Resulting& ind, int sign);
  void loadRecord(const Record& record);
};

// A number as a field of that length and decimals shows it, e.g. "-12.50".
std::string showNumber(Wide value, int decimals);

}  // namespace krv::exec
