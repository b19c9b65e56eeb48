#include "driver/diagnostics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

#include "driver/diagnosticsreader.h"
#include "driver/errortext.h"

namespace krv::driver {

void Diagnostics::push(const Item& item) {
  // An error and the notes after it move together. The groups come in runs
  // already in line order (each pass's errors, each kind of the label
  // check's); a new run starts where a group's line is before the last one's.
  std::size_t index = ownSize();
  if (item.number != 0 || index == 0) {
    bool newRun = runs_.empty() || item.at.line < lastLine_;
    if (newRun) runs_.push_back(index);
    if (newRun || index - samples_.back().index >= kSampleEvery) sample(index, item.at.line);
    lastLine_ = item.at.line;
  }
  items_.push_back(item);
  if (item.number == kNumberedLater) {
    if (item.text >= later_.size()) later_.resize(item.text + 1);
    ++later_[item.text];
  } else if (item.number != 0) {
    ++errors;
  }
  if (items_.size() >= kInMemory && !memoryOnly_) spill();
}

void Diagnostics::sample(std::size_t index, long line) {
  samples_.push_back({index, line});
}

void Diagnostics::numberByText(std::vector<int> numbers) {
  numbers_ = std::move(numbers);
  for (std::uint32_t t = 0; t < later_.size(); ++t)
    if (t < numbers_.size() && numbers_[t] != 0) errors += static_cast<int>(later_[t]);
}

void Diagnostics::add(const LineMap::Place& at, int number, std::string_view text) {
  push({at, intern(text), number});
}

namespace {

// At most 10 bytes, at `p`, which moves past them.
void putNumber(char*& p, std::uint64_t n) {
  for (; n >= 0x80; n >>= 7) *p++ = static_cast<char>((n & 0x7F) | 0x80);
  *p++ = static_cast<char>(n);
}

// A signed number as an unsigned one, small for numbers near 0.
std::uint64_t zigzag(std::uint64_t n) {
  return (n << 1) ^ (0 - (n >> 63));
}
std::uint64_t unzigzag(std::uint64_t n) {
  return (n >> 1) ^ (0 - (n & 1));
}
std::uint64_t signedNumber(long n) {
  return zigzag(static_cast<std::uint64_t>(static_cast<std::int64_t>(n)));
}

bool getNumber(const char*& p, const char* end, std::uint64_t& n) {
  if (p < end && static_cast<unsigned char>(*p) < 0x80) {  // most are
    n = static_cast<unsigned char>(*p++);
    return true;
  }
  n = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    auto byte = static_cast<unsigned char>(*p++);
    n |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return true;
  }
  return false;
}

}  // namespace

// Each item: its number, its line as a difference from the line of the
// item of its kind (error or note) before it, its text, member and member
// line. Lines of errors follow each other closely; a note's line is where
// something was first seen, often far back.
void Diagnostics::pack(const Item* from, const Item* to, std::string& out) {
  constexpr std::size_t kMostBytes = 5 * 10;  // of one item
  std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(to - from) * kMostBytes);
  char* p = out.data() + start;
  std::uint64_t lastError = 0, lastNote = 0;
  for (const Item* i = from; i != to; ++i) {
    std::uint64_t& last = i->number == 0 ? lastNote : lastError;
    auto line = static_cast<std::uint64_t>(i->at.line);
    putNumber(p, signedNumber(i->number));
    putNumber(p, zigzag(line - last));
    last = line;
    putNumber(p, i->text);
    putNumber(p, signedNumber(i->at.member));
    putNumber(p, signedNumber(i->at.memberLine));
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

bool Diagnostics::unpack(const char* from, const char* to, std::vector<Item>& out) {
  std::uint64_t lastError = 0, lastNote = 0;
  std::uint64_t number, line, text, member, memberLine;
  out.reserve(out.size() + kBlockItems);
  while (from < to) {
    if (!getNumber(from, to, number) || !getNumber(from, to, line) || !getNumber(from, to, text) ||
        !getNumber(from, to, member) || !getNumber(from, to, memberLine))
      return false;
    Item item;
    item.number = static_cast<int>(static_cast<std::int64_t>(unzigzag(number)));
    std::uint64_t& last = item.number == 0 ? lastNote : lastError;
    last += unzigzag(line);
    item.at.line = static_cast<long>(last);
    item.text = static_cast<std::uint32_t>(text);
    item.at.member = static_cast<int>(static_cast<std::int64_t>(unzigzag(member)));
    item.at.memberLine = static_cast<int>(static_cast<std::int64_t>(unzigzag(memberLine)));
    out.push_back(item);
  }
  return true;
}

// The items in memory go to the end of the temporary file, packed a block
// at a time. Should it fail (no room for it), they all stay in memory from
// here on.
void Diagnostics::spill() {
  if (!file_) file_.reset(std::tmpfile());
  std::uint64_t start = blockEnds_.empty() ? 0 : blockEnds_.back();
  std::string bytes;
  std::vector<std::uint64_t> ends;
  for (std::size_t b = 0; b < items_.size(); b += kBlockItems) {
    std::size_t e = std::min(items_.size(), b + kBlockItems);
    pack(items_.data() + b, items_.data() + e, bytes);
    ends.push_back(start + bytes.size());
  }
  std::size_t done = 0;
  while (file_ && done < bytes.size()) {
    ssize_t n = ::pwrite(::fileno(file_.get()), bytes.data() + done, bytes.size() - done,
                         static_cast<off_t>(start + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (!file_ || done < bytes.size()) {
    memoryOnly_ = true;
    return;
  }
  blockEnds_.insert(blockEnds_.end(), ends.begin(), ends.end());
  spilled_ += items_.size();
  items_.clear();
}

Diagnostic Diagnostics::shown(const Item& item) const {
  std::string_view kept = texts_[item.text];
  Diagnostic d{places_.origin(item.at), item.number, std::string(kept)};
  if (item.number != 0) {
    d.text = errorText(item.number);
    if (!kept.empty()) {
      d.text += ": ";
      d.text += kept;
    }
  }
  return d;
}

void Diagnostics::error(const Origin& at, int number, const std::string& detail) {
  add(places_.place(at), number, detail);
}

void Diagnostics::note(const Origin& at, const std::string& text) {
  add(places_.place(at), 0, text);
}

void Diagnostics::errorWith(const Origin& at, int number, std::uint32_t kept) {
  push({places_.place(at), kept, number});
}

void Diagnostics::noteWith(const Origin& at, std::uint32_t kept) {
  push({places_.place(at), kept, 0});
}

void Diagnostics::failure(const std::string& name, const std::string& reason) {
  fails.push_back("krv: " + name + ": " + reason);
}

void Diagnostics::append(const Diagnostics& other, const std::function<bool(std::size_t)>& drop) {
  bool dropping = false;  // an error left out, and its notes
  // Each text and member of `other` is looked up here once.
  constexpr std::uint32_t kUnseen = ~std::uint32_t{0};
  std::vector<std::uint32_t> texts(other.texts_.size(), kUnseen);
  std::vector<int> members;
  for (Reader r(other, 0, other.size()); !r.done(); r.skip()) {
    Item item = r.peek();
    if (item.number != 0) dropping = drop && drop(r.index());
    if (dropping) continue;
    std::uint32_t& text = texts[item.text];
    if (text == kUnseen) text = intern(other.texts_[item.text]);
    item.text = text;
    if (item.at.member >= 0) {
      auto m = static_cast<std::size_t>(item.at.member);
      if (m >= members.size()) members.resize(m + 1, -1);
      if (members[m] < 0) members[m] = places_.place(other.places_.origin(item.at)).member;
      item.at.member = members[m];
    }
    push(item);
  }
}

std::size_t Diagnostics::size() const {
  std::size_t n = ownSize();
  for (const Diagnostics& p : parts_) n += p.ownSize();
  return n;
}

void Diagnostics::adopt(Diagnostics&& later) {
  errors += later.errors;
  for (std::string& f : later.fails) fails.push_back(std::move(f));
  later.fails.clear();
  std::vector<Diagnostics> nested = std::move(later.parts_);
  later.parts_.clear();
  parts_.push_back(std::move(later));
  for (Diagnostics& p : nested) parts_.push_back(std::move(p));
}

void Diagnostics::sortByLine() {
  sortOwn();
  for (Diagnostics& p : parts_) p.sortOwn();
}

void Diagnostics::sortOwn() {
  sorted_ = true;
  if (runs_.size() <= 1) {
    runs_.clear();
    return;
  }
  constexpr std::size_t kMostRuns = 64;
  if (runs_.size() <= kMostRuns) return;  // the report merges them
  // Errors in no useful order: sorted in memory.
  std::vector<Item> all;
  all.reserve(ownSize());
  for (Reader r(*this, 0, ownSize()); !r.done(); r.skip()) all.push_back(r.peek());
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].number != 0 || i == 0) starts.push_back(i);
  std::stable_sort(starts.begin(), starts.end(),
                   [&](std::size_t a, std::size_t b) { return all[a].at.line < all[b].at.line; });
  items_.clear();
  samples_.clear();
  for (std::size_t start : starts) {
    if (samples_.empty() || items_.size() - samples_.back().index >= kSampleEvery)
      sample(items_.size(), all[start].at.line);
    for (std::size_t i = start; i < all.size() && (i == start || all[i].number == 0); ++i)
      items_.push_back(all[i]);
  }
  file_.reset();
  spilled_ = 0;
  blockEnds_.clear();
  memoryOnly_ = true;
  runs_.clear();
}

// The runs of these and of every part after them, in order: each part
// whole unless it was found to be in several runs.
std::vector<Diagnostics::Run> Diagnostics::runs() const {
  std::vector<Run> all;
  auto add = [&all](const Diagnostics& p) {
    if (p.runs_.empty()) {
      if (p.ownSize() > 0) all.push_back({&p, 0, p.ownSize()});
      return;
    }
    for (std::size_t k = 0; k < p.runs_.size(); ++k)
      all.push_back({&p, p.runs_[k], k + 1 < p.runs_.size() ? p.runs_[k + 1] : p.ownSize()});
  };
  add(*this);
  for (const Diagnostics& p : parts_) add(p);
  return all;
}

template <typename Visit>
void Diagnostics::visitItems(const Visit& visit) const {
  std::vector<Run> all = runs();
  std::vector<Reader> readers;
  readers.reserve(all.size());
  for (const Run& run : all) readers.emplace_back(*run.part, run.from, run.to);
  if (!sorted_) {
    for (std::size_t k = 0; k < readers.size(); ++k) {
      bool dropping = false;  // an error left out, and its notes
      for (Reader& r = readers[k]; !r.done(); r.skip()) {
        Item item = r.peek();
        if (item.number != 0) {
          item.number = all[k].part->numberOf(item);
          dropping = item.number == 0;
        }
        if (!dropping) visit(*all[k].part, item);
      }
    }
    return;
  }
  // Each run in line order; the group with the first line goes next, from
  // the earliest run when lines are equal, which keeps the order found.
  for (;;) {
    std::size_t next = readers.size();
    for (std::size_t k = 0; k < readers.size(); ++k)
      if (!readers[k].done() &&
          (next == readers.size() || readers[k].peek().at.line < readers[next].peek().at.line))
        next = k;
    if (next == readers.size()) return;
    Reader& r = readers[next];
    const Diagnostics& part = *all[next].part;
    Item head = r.peek();
    head.number = part.numberOf(head);
    if (head.number != 0) visit(part, head);
    for (r.skip(); !r.done() && r.peek().number == 0; r.skip())
      if (head.number != 0) visit(part, r.peek());
  }
}

void Diagnostics::forEach(const std::function<void(const Diagnostic&)>& visit) const {
  visitItems([&visit](const Diagnostics& part, const Item& item) { visit(part.shown(item)); });
}

namespace {

// A line outside members, with one growth of `out`: a report has hundreds
// of thousands of them. After the file and line come `lead` and `text`,
// then a colon and `detail` when there is one.
void appendPlain(std::string& out, std::string_view file, long line, std::string_view lead,
                 std::string_view text, std::string_view detail, bool lineEnd) {
  char digits[24];
  std::size_t lineSize =
      line > 0
          ? static_cast<std::size_t>(std::to_chars(digits, std::end(digits), line).ptr - digits)
          : 0;
  std::size_t size = file.size() + (line > 0 ? 1 + lineSize : 0) + lead.size() + text.size() +
                     (detail.empty() ? 0 : 2 + detail.size()) + (lineEnd ? 1 : 0);
  std::size_t at = out.size();
  out.resize(at + size);
  char* p = out.data() + at;
  auto put = [&p](std::string_view bytes) {
    if (bytes.empty()) return;  // an empty view may have no data at all
    std::memcpy(p, bytes.data(), bytes.size());
    p += bytes.size();
  };
  put(file);
  if (line > 0) {
    *p++ = ':';
    put({digits, lineSize});
  }
  put(lead);
  put(text);
  if (!detail.empty()) {
    put(": ");
    put(detail);
  }
  if (lineEnd) *p = '\n';
}

// ": error NNN: " and the error's text, made once for every number.
std::string_view errorLead(int number) {
  struct Leads {
    std::string texts[1000];
    Leads() {
      for (int n = 0; n < 1000; ++n)
        texts[n] = ": error " + std::to_string(n) + ": " + std::string(errorText(n));
    }
  };
  static const Leads leads;
  return leads.texts[number];
}

}  // namespace

void Diagnostics::appendLine(std::string& out, std::string_view file, const Item& item) const {
  std::string_view kept = texts_[item.text];
  if (item.number == 0) {
    appendPlain(out, file, item.at.line, ": note: ", kept, {}, true);
  } else if (item.at.member < 0 && item.number > 0 && item.number < 1000) {
    appendPlain(out, file, item.at.line, errorLead(item.number), {}, kept, true);
  } else {
    appendDiagnostic(out, file, item.at.line, places_.memberOf(item.at), item.at.memberLine,
                     item.number, errorText(item.number), kept);
    out += '\n';
  }
}

void Diagnostics::format(std::string_view file, std::string& out,
                         const std::function<void(std::string&)>& flush) const {
  constexpr std::size_t kBlock = 1 << 20;
  visitItems([&](const Diagnostics& part, const Item& item) {
    part.appendLine(out, file, item);
    if (out.size() >= kBlock && flush) flush(out);
  });
}

std::string lineSuffix(long line) {
  if (line <= 0) return {};
  std::string s(1, ':');
  s += std::to_string(line);
  return s;
}

namespace {

void appendNumber(std::string& out, long n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void appendPlace(std::string& out, std::string_view file, long line) {
  out += file;
  if (line > 0) {
    out += ':';
    appendNumber(out, line);
  }
}

}  // namespace

void appendDiagnostic(std::string& out, std::string_view file, long line, std::string_view member,
                      int memberLine, int number, std::string_view text, std::string_view detail) {
  if (member.empty()) {
    if (number == 0) return appendPlain(out, file, line, ": note: ", text, {}, false);
    char lead[40] = ": error ";
    char* end = std::to_chars(lead + 8, lead + sizeof lead - 2, number).ptr;
    *end++ = ':';
    *end++ = ' ';
    return appendPlain(out, file, line, {lead, static_cast<std::size_t>(end - lead)}, text, detail,
                       false);
  }
  appendPlace(out, file, line);
  if (number == 0) {
    out += ": note: ";
    out += text;
    return;
  }
  out += ": error ";
  appendNumber(out, number);
  out += ": ";
  out += text;
  if (!detail.empty()) {
    out += ": ";
    out += detail;
  }
  if (!member.empty()) {
    out += " (in member ";
    out += member;
    out += ", line ";
    appendNumber(out, memberLine);
    out += ", called from ";
    appendPlace(out, file, line);
    out += ')';
  }
}

std::string formatDiagnostic(const std::string& file, const Diagnostic& d) {
  std::string line;
  appendDiagnostic(line, file, d.at.line, d.at.member, d.at.memberLine, d.number, d.text);
  return line;
}

std::string formatAll(const std::string& file, const Diagnostics& diags) {
  std::string out;
  for (const std::string& f : diags.fails) out += f + "\n";
  diags.format(file, out, {});
  return out;
}

void writeAll(std::FILE* out, const std::string& file, const Diagnostics& diags) {
  // In large blocks: standard error writes every call at once.
  std::string fails;
  for (const std::string& f : diags.fails) {
    fails += f;
    fails += '\n';
  }
  std::fwrite(fails.data(), 1, fails.size(), out);
  // A long report into a pipe: a wider pipe wakes its reader, and this
  // writer, less often (where the system allows it; else as it is).
  constexpr std::size_t kManyLines = 1 << 14;
  constexpr int kPipeBytes = 1 << 20;
  struct stat st {};
  if (diags.size() >= kManyLines && ::fstat(::fileno(out), &st) == 0 && S_ISFIFO(st.st_mode) &&
      ::fcntl(::fileno(out), F_GETPIPE_SZ) < kPipeBytes)
    ::fcntl(::fileno(out), F_SETPIPE_SZ, kPipeBytes);
  constexpr unsigned kMostThreads = 8;
  unsigned threads = std::min(kMostThreads, std::max(1u, std::thread::hardware_concurrency()) - 1);
  diags.format(
      file, [out](std::string_view block) { std::fwrite(block.data(), 1, block.size(), out); },
      threads);
}

}  // namespace krv::driver
