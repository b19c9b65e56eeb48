#include "driver/diagnostics.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "driver/errortext.h"

namespace krv::driver {

// Reads the items from `from` to `to` in order, a block at a time, from the
// file and then from memory.
class Diagnostics::Reader {
 public:
  Reader(const Diagnostics& d, std::size_t from, std::size_t to) : d_(d), next_(from), to_(to) {}
  bool done() const { return next_ >= to_; }
  // The next item; only when !done().
  const Item& peek() {
    if (next_ >= d_.spilled_) return d_.items_[next_ - d_.spilled_];
    if (next_ < blockStart_ || next_ >= blockStart_ + block_.size()) load();
    return block_[next_ - blockStart_];
  }
  void skip() { ++next_; }
  std::size_t index() const { return next_; }

 private:
  void load() {
    std::size_t n = std::min(kBlock, std::min(to_, d_.spilled_) - next_);
    block_.resize(n);
    blockStart_ = next_;
    std::size_t bytes = n * sizeof(Item), done = 0;
    auto* out = reinterpret_cast<char*>(block_.data());
    while (done < bytes) {
      ssize_t got = ::pread(::fileno(d_.file_.get()), out + done, bytes - done,
                            static_cast<off_t>(next_ * sizeof(Item) + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw std::runtime_error("the errors' temporary file cannot be read");
      done += static_cast<std::size_t>(got);
    }
  }
  static constexpr std::size_t kBlock = 1024;

  const Diagnostics& d_;
  std::size_t next_, to_;
  std::vector<Item> block_;
  std::size_t blockStart_ = 0;
};

std::uint32_t Diagnostics::intern(std::string_view text) {
  auto it = textIds_.find(text);
  if (it != textIds_.end()) return it->second;
  auto id = static_cast<std::uint32_t>(texts_.size());
  textIds_.emplace(std::string(text), id);
  texts_.emplace_back(text);
  return id;
}

void Diagnostics::push(const Item& item) {
  items_.push_back(item);
  if (item.number != 0) ++errors;
  if (items_.size() >= kInMemory && !memoryOnly_) spill();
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
  const std::string& kept = texts_[item.text];
  Diagnostic d{places_.origin(item.at), item.number, kept};
  if (item.number != 0) {
    d.text = errorText(item.number);
    if (!kept.empty()) d.text += ": " + kept;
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

void Diagnostics::sortByLine() {
  // An error and the notes after it move together. The groups come in runs
  // already in line order (each pass's errors, each kind of the label
  // check's); a new run starts where a group's line is before the last one's.
  runs_.clear();
  long last = 0;
  for (Reader r(*this, 0, size()); !r.done(); r.skip()) {
    const Item& item = r.peek();
    if (item.number == 0 && r.index() != 0) continue;
    if (runs_.empty() || item.at.line < last) runs_.push_back(r.index());
    last = item.at.line;
  }
  if (runs_.size() <= 1) {
    runs_.clear();
    return;
  }
  constexpr std::size_t kMostRuns = 64;
  if (runs_.size() <= kMostRuns) return;  // forEach merges them
  // Errors in no useful order: sorted in memory.
  std::vector<Item> all;
  all.reserve(size());
  for (Reader r(*this, 0, size()); !r.done(); r.skip()) all.push_back(r.peek());
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].number != 0 || i == 0) starts.push_back(i);
  std::stable_sort(starts.begin(), starts.end(),
                   [&](std::size_t a, std::size_t b) { return all[a].at.line < all[b].at.line; });
  items_.clear();
  for (std::size_t start : starts)
    for (std::size_t i = start; i < all.size() && (i == start || all[i].number == 0); ++i)
      items_.push_back(all[i]);
  file_.reset();
  spilled_ = 0;
  memoryOnly_ = true;
  runs_.clear();
}

void Diagnostics::forEach(const std::function<void(const Diagnostic&)>& visit) const {
  if (runs_.empty()) {
    for (Reader r(*this, 0, size()); !r.done(); r.skip()) visit(shown(r.peek()));
    return;
  }
  // Each run in line order; the group with the first line goes next, from
  // the earliest run when lines are equal, which keeps the order found.
  std::vector<Reader> runs;
  for (std::size_t k = 0; k < runs_.size(); ++k)
    runs.emplace_back(*this, runs_[k], k + 1 < runs_.size() ? runs_[k + 1] : size());
  for (;;) {
    Reader* next = nullptr;
    for (Reader& r : runs)
      if (!r.done() && (!next || r.peek().at.line < next->peek().at.line)) next = &r;
    if (!next) return;
    visit(shown(next->peek()));
    for (next->skip(); !next->done() && next->peek().number == 0; next->skip())
      visit(shown(next->peek()));
  }
}

std::string lineSuffix(long line) {
  if (line <= 0) return {};
  std::string s(1, ':');
  s += std::to_string(line);
  return s;
}

std::string formatDiagnostic(const std::string& file, const Diagnostic& d) {
  std::string where = file;
  where += lineSuffix(d.at.line);
  std::string line = where + ": ";
  if (d.number == 0) return line + "note: " + d.text;
  line += "error ";
  line += std::to_string(d.number);
  line += ": " + d.text;
  if (!d.at.member.empty()) {
    line += " (in member " + d.at.member + ", line ";
    line += std::to_string(d.at.memberLine);
    line += ", called from " + where + ")";
  }
  return line;
}

std::string formatAll(const std::string& file, const Diagnostics& diags) {
  std::string out;
  for (const std::string& f : diags.fails) out += f + "\n";
  diags.forEach([&](const Diagnostic& d) { out += formatDiagnostic(file, d) + "\n"; });
  return out;
}

void writeAll(std::FILE* out, const std::string& file, const Diagnostics& diags) {
  // In blocks: standard error writes every call at once.
  std::string block;
  auto put = [&](const std::string& line) {
    block += line;
    block += '\n';
    if (block.size() >= (1 << 16)) {
      std::fwrite(block.data(), 1, block.size(), out);
      block.clear();
    }
  };
  for (const std::string& f : diags.fails) put(f);
  diags.forEach([&](const Diagnostic& d) { put(formatDiagnostic(file, d)); });
  std::fwrite(block.data(), 1, block.size(), out);
}

}  // namespace krv::driver
