#include "driver/diagnostics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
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

// The items in memory go to the end of the temporary file. Should it fail
// (no room for it), they all stay in memory from here on.
void Diagnostics::spill() {
  if (!file_) file_.reset(std::tmpfile());
  std::size_t bytes = items_.size() * sizeof(Item), done = 0;
  const auto* data = reinterpret_cast<const char*>(items_.data());
  while (file_ && done < bytes) {
    ssize_t n = ::pwrite(::fileno(file_.get()), data + done, bytes - done,
                         static_cast<off_t>(spilled_ * sizeof(Item) + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (!file_ || done < bytes) {
    memoryOnly_ = true;
    return;
  }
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
// of thousands of them. See appendDiagnostic.
void appendPlain(std::string& out, std::string_view file, long line, int number,
                 std::string_view text, std::string_view detail, bool lineEnd) {
  char digits[24], numberDigits[24];
  std::size_t lineSize =
      line > 0
          ? static_cast<std::size_t>(std::to_chars(digits, std::end(digits), line).ptr - digits)
          : 0;
  std::size_t numberSize = static_cast<std::size_t>(
      std::to_chars(numberDigits, std::end(numberDigits), number).ptr - numberDigits);
  std::string_view kind = number == 0 ? ": note: " : ": error ";
  bool withDetail = number != 0 && !detail.empty();
  std::size_t size = file.size() + (line > 0 ? 1 + lineSize : 0) + kind.size() +
                     (number != 0 ? numberSize + 2 : 0) + text.size() +
                     (withDetail ? 2 + detail.size() : 0) + (lineEnd ? 1 : 0);
  std::size_t at = out.size();
  out.resize(at + size);
  char* p = out.data() + at;
  auto put = [&p](const char* bytes, std::size_t n) {
    std::memcpy(p, bytes, n);
    p += n;
  };
  put(file.data(), file.size());
  if (line > 0) {
    *p++ = ':';
    put(digits, lineSize);
  }
  put(kind.data(), kind.size());
  if (number != 0) {
    put(numberDigits, numberSize);
    put(": ", 2);
  }
  put(text.data(), text.size());
  if (withDetail) {
    put(": ", 2);
    put(detail.data(), detail.size());
  }
  if (lineEnd) *p = '\n';
}

}  // namespace

void Diagnostics::appendLine(std::string& out, std::string_view file, const Item& item) const {
  std::string_view kept = texts_[item.text];
  if (item.number == 0) {
    appendPlain(out, file, item.at.line, 0, kept, {}, true);
  } else if (item.at.member < 0) {
    appendPlain(out, file, item.at.line, item.number, errorText(item.number), kept, true);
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
    appendPlain(out, file, line, number, text, detail, false);
    return;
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
