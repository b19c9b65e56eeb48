/*
 * Holds the state of a simulated RPG II run, that is fields, arrays and tables, indicators, test
 * files and a trace, and carries out operations on it. Factors become Values through `read`, which
 * handles literals itself and finds names through `elementOf`. Arithmetic ends in `store`, which
 * fits the number to the result field and sets the resulting indicators. Numbers are whole numbers
 * with a scale, so 2.50 is 250 with scale 2. Fields must be defined before an operation names
 * them, and errors leave as a thrown RunError.
 */
#include "tests/exec/machine.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace krv::exec {
namespace {

Wide power10(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Callers rely on this not returning: `fieldOf`, for one, dereferences its iterator right after
// the check.
[[noreturn]] void fail(const std::string& message) {
  throw RunError{message};
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Accepts one leading sign, at most one point and at least one digit, so "-1.5" passes while "-",
// "." and "1.2.3" do not. `read` takes whatever fails here for a name.
bool isNumericLiteral(const std::string& s) {
  if (s.empty()) return false;
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  bool digit = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) {
      digit = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The point is not stored but counted as scale: "-2.50" gives value -250, scale 2 and digits 3.
// MOVE later uses `digits` as the width of the literal.
Value numericLiteral(const std::string& s) {
  Value v;
  v.numeric = true;
  bool negative = s[0] == '-';
  bool afterPoint = false;
  for (char c : s) {
    if (c == '.') {
      afterPoint = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      v.value = v.value * 10 + (c - '0');
      ++v.digits;
      if (afterPoint) ++v.scale;
    }
  }
  if (negative) v.value = -v.value;
  return v;
}

Wide absolute(Wide v) {
  return v < 0 ? -v : v;
}

// The digits of a number as a character image of `width` positions.
std::string digitImage(Wide v, int width) {
  // Filling runs from the right, so a short number keeps leading zeros, a long one loses its
  // high-order digits, and the sign is left out.
  std::string out(static_cast<size_t>(width), '0');
  Wide a = absolute(v);
  for (int i = width - 1; i >= 0 && a > 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<char>('0' + static_cast<int>(a % 10));
    a /= 10;
  }
  return out;
}

// The result is a copy, so an operation can read its result field as a factor and then overwrite
// it.
Value fieldValue(const Field& f) {
  Value v;
  v.numeric = f.numeric;
  v.value = f.value;
  v.scale = f.decimals;
  v.digits = f.length;
  v.text = f.text;
  return v;
}

// -1, 0, 1 as a compares with b; both numeric or both character.
int compare(const Value& a, const Value& b) {
  if (a.numeric != b.numeric) fail("compare of a number with characters");
  if (a.numeric) {
    // Both sides are brought to the larger scale first: 2.5 against 2.50 becomes 250 against 250,
    // which is equal.
    int s = std::max(a.scale, b.scale);
    Wide x = a.value * power10(s - a.scale);
    Wide y = b.value * power10(s - b.scale);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  std::string x = a.text, y = b.text;
  size_t n = std::max(x.size(), y.size());
  // The shorter text is padded with blanks, so trailing blanks make no difference to the outcome.
  x.resize(n, ' ');
  y.resize(n, ' ');
  int c = std::memcmp(x.data(), y.data(), n);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The bit mask of a bit literal such as '0134': bit 0 is the high-order bit.
unsigned bitMask(const std::string& literal) {
  if (literal.size() < 3 || literal.front() != '\'' || literal.back() != '\'')
    fail("bit numbers must be a literal: " + literal);
  unsigned mask = 0;
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    char c = literal[i];
    if (c == ' ') continue;
    if (c < '0' || c > '7') fail("bad bit number in " + literal);
    // The bits named are collected one by one: '01' gives 80 and 40 hex, together C0.
    mask |= 0x80u >> (c - '0');
  }
  return mask;
}

}  // namespace

// The loop runs at least once so that zero shows as "0". Padding goes one digit past the decimals,
// which puts a digit before the point: 5 with two decimals becomes "005" and then "0.05".
std::string showNumber(Wide value, int decimals) {
  std::string digits;
  Wide a = absolute(value);
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
    a /= 10;
  } while (a > 0);
  while (static_cast<int>(digits.size()) <= decimals) digits.insert(digits.begin(), '0');
  if (decimals > 0) digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  return (value < 0 ? "-" : "") + digits;
}

// Defining a field again with the same attributes is allowed and keeps its current value, so
// several lines may give the same length for one field. Different attributes are an error. Numeric
// fields hold up to 15 digits, character fields up to 256 positions.
void Machine::define(const std::string& name, bool numeric, int length, int decimals) {
  auto it = fields.find(name);
  if (it != fields.end()) {
    const Field& f = it->second;
    if (f.numeric != numeric || f.length != length || f.decimals != decimals)
      fail("field " + name + " defined twice with different attributes");
    return;
  }
  if (length < 1 || (numeric && (length > 15 || decimals > length)) || length > 256)
    fail("field " + name + " has a bad length");
  Field f;
  f.numeric = numeric;
  f.length = length;
  f.decimals = numeric ? decimals : 0;
  if (!numeric) f.text.assign(static_cast<size_t>(length), ' ');
  fields[name] = f;
}

void Machine::defineArray(const std::string& name, bool numeric, int length, int decimals,
                          const std::vector<std::string>& values) {
  std::vector<Field>& elements = arrays[name];
  elements.clear();
  for (const std::string& v : values) {
    Field f;
    f.numeric = numeric;
    f.length = length;
    f.decimals = decimals;
    if (numeric) {
      Value n = numericLiteral(v);
      f.value = n.value * power10(decimals - n.scale);
    } else {
      f.text = v;
      f.text.resize(static_cast<size_t>(length), ' ');
    }
    elements.push_back(f);
  }
}

bool Machine::indicator(const std::string& name) const {
  // L0 counts as on whatever the table holds; an indicator that was never set counts as off.
  if (name == "L0") return true;
  auto it = indicators.find(name);
  return it != indicators.end() && it->second;
}

void Machine::setIndicator(const std::string& name, bool on) {
  // Blank resulting columns arrive as empty names and are passed over, which lets callers hand on
  // all three entries unchecked.
  if (name.empty()) return;
  if (name.size() != 2) fail("bad indicator '" + name + "'");
  indicators[name] = on;
}

Field& Machine::fieldOf(const std::string& name) {
  auto it = fields.find(name);
  if (it == fields.end()) fail("field " + name + " is not defined");
  return it->second;
}

// Shares the non-const lookup, so even a read may add a `tableCurrent` entry for an array named
// without an index.
const Field* Machine::elementOf(const std::string& factor) const {
  return const_cast<Machine*>(this)->elementOf(factor);
}

// Resolves "NAME", "ARR,3" or "ARR,IX". An array or table is found before a field of the same
// name; without an index it stands for its current element, the first one until LOKUP has moved
// it. A written index counts from 1, must be a whole number within the array, and is turned into a
// position from 0.
Field* Machine::elementOf(const std::string& factor) {
  size_t comma = factor.find(',');
  std::string name = comma == std::string::npos ? factor : factor.substr(0, comma);
  auto a = arrays.find(name);
  if (a == arrays.end()) {
    if (comma != std::string::npos) fail("no array " + name);
    return &fieldOf(factor);
  }
  size_t index;
  if (comma == std::string::npos) {
    index = tableCurrent[name];
  } else {
    std::string ix = factor.substr(comma + 1);
    Value v = isNumericLiteral(ix) ? numericLiteral(ix) : fieldValue(fieldOf(ix));
    if (!v.numeric || v.scale != 0) fail("bad array index in " + factor);
    if (v.value < 1 || v.value > static_cast<Wide>(a->second.size()))
      fail("array index out of range in " + factor);
    index = static_cast<size_t>(v.value - 1);
  }
  if (index >= a->second.size()) fail("empty table " + name);
  return &a->second[index];
}

Value Machine::read(const std::string& factor) const {
  if (factor.empty()) fail("a factor is missing");
  if (factor[0] == '\'') {
    if (factor.size() < 2 || factor.back() != '\'') fail("bad literal " + factor);
    Value v;
    std::string body = factor.substr(1, factor.size() - 2);
    for (size_t i = 0; i < body.size(); ++i) {
      v.text += body[i];
      // A doubled quote inside the literal stands for one, so the second is skipped: 'O''K' reads
      // as O'K.
      if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'') ++i;
    }
    v.digits = static_cast<int>(v.text.size());
    return v;
  }
  if (isNumericLiteral(factor)) return numericLiteral(factor);
  return fieldValue(*elementOf(factor));
}

// All three are cleared before one is set, because the same indicator may stand in two columns.
// With 14 in both high and equal, clearing afterwards would turn off the outcome just found.
void Machine::setResulting(const Resulting& ind, int sign) {
  setIndicator(ind.hi, false);
  setIndicator(ind.lo, false);
  setIndicator(ind.eq, false);
  if (sign > 0) setIndicator(ind.hi, true);
  if (sign < 0) setIndicator(ind.lo, true);
  if (sign == 0) setIndicator(ind.eq, true);
}

// `value` carries `scale` decimals and is fitted to those of the field. Half adjust adds half of
// the dropped unit away from zero: -2.5 for a field without decimals is -25 - 5 = -30, then -3.
// The remainder by the field's length then drops high-order digits, so 1998 in three digits
// becomes 998. The indicators follow the value as stored, after both cuts.
void Machine::store(const std::string& result, Wide value, int scale, bool halfAdjust,
                    const Resulting& ind) {
  if (result.empty()) fail("no result field");
  Field& f = *elementOf(result);
  if (!f.numeric) fail("arithmetic into character field " + result);
  if (scale > f.decimals) {
    Wide p = power10(scale - f.decimals);
    if (halfAdjust) value += (value < 0 ? -1 : 1) * (p / 2);
    value /= p;
  } else {
    value *= power10(f.decimals - scale);
  }
  value %= power10(f.length);
  f.value = value;
  setResulting(ind, value > 0 ? 1 : (value < 0 ? -1 : 0));
}

void Machine::add(const std::string& f1, const std::string& f2, const std::string& res, bool h,
                  const Resulting& ind) {
  // A blank factor 1 means that the result field is the first operand.
  Value a = read(f1.empty() ? res : f1), b = read(f2);
  if (!a.numeric || !b.numeric) fail("ADD of characters");
  int s = std::max(a.scale, b.scale);
  store(res, a.value * power10(s - a.scale) + b.value * power10(s - b.scale), s, h, ind);
}

void Machine::sub(const std::string& f1, const std::string& f2, const std::string& res, bool h,
                  const Resulting& ind) {
  Value a = read(f1.empty() ? res : f1), b = read(f2);
  if (!a.numeric || !b.numeric) fail("SUB of characters");
  int s = std::max(a.scale, b.scale);
  store(res, a.value * power10(s - a.scale) - b.value * power10(s - b.scale), s, h, ind);
}

void Machine::zadd(const std::string& f2, const std::string& res, bool h, const Resulting& ind,
                   bool negate) {
  Value b = read(f2);
  if (!b.numeric) fail("Z-ADD of characters");
  store(res, negate ? -b.value : b.value, b.scale, h, ind);
}

void Machine::mult(const std::string& f1, const std::string& f2, const std::string& res, bool h,
                   const Resulting& ind) {
  // Scales add up in a product: 2.25 times 1.5 is 225 * 15 = 3375 with scale 3, which `store` cuts
  // to 3.37 for two decimals.
  Value a = read(f1.empty() ? res : f1), b = read(f2);
  if (!a.numeric || !b.numeric) fail("MULT of characters");
  store(res, a.value * b.value, a.scale + b.scale, h, ind);
}

void Machine::div(const std::string& f1, const std::string& f2, const std::string& res, bool h,
                  const Resulting& ind) {
  Value a = read(f1.empty() ? res : f1), b = read(f2);
  if (!a.numeric || !b.numeric) fail("DIV of characters");
  if (b.value == 0) fail("division by zero");
  const Field& target = *elementOf(res);
  // The quotient is worked out to the decimals of the result, plus one digit for half adjust to
  // round on. The exponent `e` makes up for the operands' own scales. For 10 / 4 without decimals
  // but with half adjust, t and e are 1, 10 * 10 / 4 is 25, and `store` rounds 2.5 to 3. When `e`
  // is negative the divisor is enlarged instead, which keeps the arithmetic in whole numbers.
  int t = target.decimals + (h ? 1 : 0);
  int e = t + b.scale - a.scale;
  Wide q = e >= 0 ? a.value * power10(e) / b.value : a.value / (b.value * power10(-e));
  store(res, q, t, h, ind);
}

void Machine::move(const std::string& f2, const std::string& res, bool left, const Resulting& ind) {
  (void)ind;
  Value src = read(f2);
  Field& dst = *elementOf(res);
  // Both sides are handled as character images, so decimal points play no part and positions not
  // covered keep their old content. MOVE of 56 to a field holding 1234 lays "56" over the right
  // end and gives 1256.
  std::string from = src.numeric ? digitImage(src.value, src.digits) : src.text;
  std::string to = dst.numeric ? digitImage(dst.value, dst.length) : dst.text;
  size_t n = to.size(), m = from.size();
  bool whole = m >= n;
  if (left) {
    for (size_t i = 0; i < std::min(n, m); ++i) to[i] = from[i];
  } else {
    for (size_t i = 0; i < std::min(n, m); ++i) to[n - 1 - i] = from[m - 1 - i];
  }
  if (!dst.numeric) {
    dst.text = to;
    return;
  }
  Wide v = 0;
  for (char c : to) v = v * 10 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0);
  bool negative = dst.value < 0;
  // MOVE reaches the low-order end and so brings the sign of the source; characters count as
  // positive. MOVEL does so only when the source fills the whole result, and otherwise the old
  // sign stays.
  if (!left || whole) negative = src.numeric && src.value < 0;
  dst.value = negative ? -v : v;
}

int Machine::compareFactors(const std::string& f1, const std::string& f2) const {
  return compare(read(f1), read(f2));
}

void Machine::comp(const std::string& f1, const std::string& f2, const Resulting& ind) {
  setResulting(ind, compareFactors(f1, f2));
}

void Machine::bits(const std::string& f2, const std::string& res, bool on) {
  Field& f = *elementOf(res);
  if (f.numeric || f.length != 1) fail("bit operation on " + res + ", not one character");
  unsigned c = static_cast<unsigned char>(f.text[0]);
  unsigned mask = bitMask(f2);
  c = on ? (c | mask) : (c & ~mask);
  f.text[0] = static_cast<char>(c & 0xFF);
}

int Machine::testbOutcome(const std::string& f2, const std::string& res) const {
  const Field& f = *elementOf(res);
  if (f.numeric || f.length != 1) fail("TESTB of " + res + ", not one character");
  unsigned mask = bitMask(f2);
  unsigned c = static_cast<unsigned char>(f.text[0]) & mask;
  // The numbers are the signs `setResulting` expects: 1 for all named bits off, 0 for all on, -1
  // for mixed.
  return c == 0 ? 1 : (c == mask ? 0 : -1);
}

// HI: every bit off, LO: mixed, EQ: every bit on.
void Machine::testb(const std::string& f2, const std::string& res, const Resulting& ind) {
  setResulting(ind, testbOutcome(f2, res));
}

int Machine::testzOutcome(const std::string& res) const {
  const Field& f = *elementOf(res);
  char c = f.numeric ? '0' : f.text[0];
  bool plus = c == '&' || (c >= 'A' && c <= 'I');
  bool minus = c == '-' || (c >= 'J' && c <= 'R');
  return plus ? 1 : (minus ? -1 : 0);
}

void Machine::testz(const std::string& res, const Resulting& ind) {
  setResulting(ind, testzOutcome(res));
}

// Returns 0 for an equal element, 1 for a higher one, -1 for a lower one and 2 for none, and looks
// only for the kinds asked for. With 10, 20, 30 and key 25, high stops at 30, while low passes 10
// and settles on 20. An index after the comma sets where the search starts and receives the
// position found.
int Machine::lokupOutcome(const std::string& f1, const std::string& f2, const std::string& res,
                          bool wantHi, bool wantLo, bool wantEq) {
  Value key = read(f1);
  size_t comma = f2.find(',');
  std::string name = f2.substr(0, comma);
  auto a = arrays.find(name);
  if (a == arrays.end()) fail("LOKUP of " + name + ", no array or table");
  const std::vector<Field>& elements = a->second;
  size_t start = 0;
  if (comma != std::string::npos) {
    Value ix = read(f2.substr(comma + 1));
    if (ix.value < 1 || ix.value > static_cast<Wide>(elements.size()))
      fail("LOKUP index out of range");
    start = static_cast<size_t>(ix.value - 1);
  }
  if (!wantEq && !wantHi && !wantLo) fail("LOKUP without a resulting indicator");
  size_t found = elements.size();
  int outcome = 2;
  for (size_t i = start; i < elements.size(); ++i) {
    int c = compare(fieldValue(elements[i]), key);
    if (c == 0 && wantEq) {
      found = i;
      outcome = 0;
      break;
    }
    if (c > 0 && wantHi) {
      found = i;
      outcome = 1;
      break;
    }
    if (c < 0 && wantLo) {
      found = i;
      outcome = -1;  // the last lower one wins: keep looking
    }
  }
  // The index is left at the element found, or at 1 when none is.
  if (comma != std::string::npos)
    store(f2.substr(comma + 1), outcome == 2 ? 1 : static_cast<Wide>(found + 1), 0, false, {});
  // A table keeps its place for later use without an index. The table in the result field is moved
  // to the same position, so the two give matching entries.
  if (outcome != 2 && comma == std::string::npos && name.rfind("TAB", 0) == 0) {
    tableCurrent[name] = found;
    if (!res.empty()) tableCurrent[res] = found;
  }
  return outcome;
}

void Machine::lokup(const std::string& f1, const std::string& f2, const std::string& res,
                    const Resulting& ind) {
  // The columns filled in decide what is searched for. When nothing is found, all of them stay
  // off.
  int outcome = lokupOutcome(f1, f2, res, !ind.hi.empty(), !ind.lo.empty(), !ind.eq.empty());
  setIndicator(ind.hi, false);
  setIndicator(ind.lo, false);
  setIndicator(ind.eq, false);
  if (outcome != 2) setResulting(ind, outcome);
}

// A record brings its fields; an entry "*nn" is a record-identifying
// indicator, set on by "1" and off by anything else.
void Machine::loadRecord(const Record& record) {
  // Fields the record does not mention keep their values, and each one it does mention must be
  // defined already.
  for (const auto& [name, literal] : record) {
    if (!name.empty() && name[0] == '*') {
      setIndicator(name.substr(1), literal == "1");
      continue;
    }
    Field& f = fieldOf(name);
    if (f.numeric) {
      Value v = numericLiteral(literal);
      f.value = v.value * power10(f.decimals - v.scale);
    } else {
      f.text = literal;
      f.text.resize(static_cast<size_t>(f.length), ' ');
    }
  }
}

bool Machine::readRecord(const std::string& file) {
  auto it = files.find(file);
  if (it == files.end()) fail("READ of an unknown file " + file);
  TestFile& f = it->second;
  // At the end nothing is loaded, so the fields still hold the last record read.
  if (f.next >= f.records.size()) return false;
  loadRecord(f.records[f.next++]);
  return true;
}

// READ sets its end-of-file indicator at the end of the file and leaves it
// as it was otherwise; a program that tests it sets it off before the READ.
void Machine::readFile(const std::string& file, const Resulting& ind) {
  if (!readRecord(file)) setIndicator(ind.eq, true);
}

bool Machine::chainRecord(const std::string& f1, const std::string& file) {
  auto it = files.find(file);
  if (it == files.end()) fail("CHAIN to an unknown file " + file);
  Value key = read(f1);
  const TestFile& f = it->second;
  // Searches from the first record and leaves the READ position alone. The key is compared by
  // value, numerically or as blank-padded text according to factor 1, and the first match is
  // loaded. Without a match the fields stay as they were.
  for (const Record& r : f.records) {
    for (const auto& [name, literal] : r) {
      if (name != f.keyField) continue;
      Value v;
      if (key.numeric) {
        v = numericLiteral(literal);
      } else {
        v.text = literal;
      }
      if (compare(key, v) == 0) {
        loadRecord(r);
        return true;
      }
    }
  }
  return false;
}

// CHAIN sets its no-record indicator on when no record has the key and off
// when one is found.
void Machine::chain(const std::string& f1, const std::string& file, const Resulting& ind) {
  bool found = chainRecord(f1, file);
  setIndicator(ind.lo, false);
  setIndicator(ind.hi, !found);
}

void Machine::excpt(const std::string& name) {
  trace.push_back("EXCPT " + (name.empty() ? std::string("-") : name) + " " + snapshot());
}

std::string Machine::snapshot() const {
  std::string out;
  for (const std::string& name : shownFields) {
    auto it = fields.find(name);
    // A name to be shown that is not yet defined is left out, so an EXCPT may come before the
    // field exists.
    if (it == fields.end()) continue;
    const Field& f = it->second;
    out += name + "=" + (f.numeric ? showNumber(f.value, f.decimals) : "'" + f.text + "'") + " ";
  }
  for (const std::string& name : shownIndicators)
    if (indicator(name)) out += "*" + name + " ";
  return trim(out);
}

// Lists every field but only the indicators that are on; one that was set off looks the same as
// one never used. Arrays and tables are not included.
std::string Machine::dump() const {
  std::string out;
  for (const auto& [name, f] : fields)
    out += name + "=" + (f.numeric ? showNumber(f.value, f.decimals) : "'" + f.text + "'") + "\n";
  for (const auto& [name, on] : indicators)
    if (on) out += "*" + name + "\n";
  return out;
}

}  // namespace krv::exec
