// A long report made on several threads. Its order is that of a stable
// merge of the runs: by line, then by run, then by place in the run. The
// samples kept of each run cut that order into stretches of a few thousand
// items; a thread finds where its stretch starts in each run (between two
// samples, so reading little), merges that stretch alone and formats it,
// and this thread writes the finished stretches in order. A few stretches
// are in hand at a time, so memory does not grow with the report.
#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "driver/diagnostics.h"
#include "driver/diagnosticsreader.h"

namespace krv::driver {

namespace {

constexpr std::size_t kStretchItems = 2048;  // items of a stretch, about
constexpr std::size_t kNone = ~std::size_t{0};

}  // namespace

class Diagnostics::Merge {
 public:
  explicit Merge(const Diagnostics& d) : runs_(d.runs()) {
    std::vector<Key> all;
    samples_.resize(runs_.size());
    for (std::size_t k = 0; k < runs_.size(); ++k) {
      const Run& run = runs_[k];
      const std::vector<Sample>& kept = run.part->samples_;
      auto first = std::lower_bound(kept.begin(), kept.end(), run.from,
                                    [](const Sample& s, std::size_t i) { return s.index < i; });
      for (auto it = first; it != kept.end() && it->index < run.to; ++it) {
        samples_[k].push_back(*it);
        all.push_back({it->line, k, it->index});
      }
    }
    std::sort(all.begin(), all.end(), before);
    constexpr std::size_t kSamplesPerStretch =
        std::max<std::size_t>(1, kStretchItems / kSampleEvery);
    for (std::size_t i = 0; i < all.size(); i += kSamplesPerStretch) cuts_.push_back(all[i]);
  }

  std::size_t stretches() const { return cuts_.size(); }

  // The lines of stretch `c` appended to `out`; `readers` are the calling
  // thread's own, kept from one stretch to the next.
  void format(std::size_t c, std::string_view file, std::string& out,
              std::vector<Reader>& readers) const {
    const Key& lo = cuts_[c];
    const Key* hi = c + 1 < cuts_.size() ? &cuts_[c + 1] : nullptr;
    if (readers.empty())
      for (const Run& run : runs_) readers.emplace_back(*run.part, run.from, run.from);
    // The line of each run's next group in this stretch; a run is done for
    // it at the first group of the next stretch.
    struct Head {
      long line = 0;
      bool live = false;  // the run has a group left in this stretch
    };
    std::vector<Head> heads(runs_.size());
    auto settle = [&](std::size_t k) {
      Reader& r = readers[k];
      heads[k].live = false;
      if (r.done()) return;
      long at = r.peek().at.line;
      if (!hi || before({at, k, r.index()}, *hi)) heads[k] = {at, true};
    };
    for (std::size_t k = 0; k < runs_.size(); ++k) {
      std::size_t from = firstFrom(k, lo, readers[k]);
      readers[k].reset(*runs_[k].part, from, hi ? bound(k, *hi) : runs_[k].to);
      settle(k);
    }
    for (;;) {
      // The group with the first line goes next, from the earliest run when
      // lines are equal.
      std::size_t next = runs_.size();
      for (std::size_t k = 0; k < runs_.size(); ++k)
        if (heads[k].live && (next == runs_.size() || heads[k].line < heads[next].line)) next = k;
      if (next == runs_.size()) return;
      Reader& r = readers[next];
      const Diagnostics& part = *runs_[next].part;
      Item head = r.peek();
      head.number = part.numberOf(head);
      if (head.number != 0) part.appendLine(out, file, head);
      for (r.skip(); !r.done() && r.peek().number == 0; r.skip())
        if (head.number != 0) part.appendLine(out, file, r.peek());
      settle(next);
    }
  }

 private:
  // A group's place in the report.
  struct Key {
    long line;
    std::size_t run, index;
  };
  static bool before(const Key& a, const Key& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.run != b.run) return a.run < b.run;
    return a.index < b.index;
  }
  std::size_t firstSample(std::size_t k, const Key& key) const {
    const std::vector<Sample>& s = samples_[k];
    return static_cast<std::size_t>(std::partition_point(s.begin(), s.end(),
                                                         [&](const Sample& x) {
                                                           return before({x.line, k, x.index}, key);
                                                         }) -
                                    s.begin());
  }
  // Where run k's first group at or after `key` starts (its end when none
  // does): between the last sample before `key` and the next one.
  std::size_t firstFrom(std::size_t k, const Key& key, Reader& r) const {
    const std::vector<Sample>& s = samples_[k];
    std::size_t p = firstSample(k, key);
    if (p == 0) return runs_[k].from;
    std::size_t to = p < s.size() ? s[p].index : runs_[k].to;
    for (r.reset(*runs_[k].part, s[p - 1].index + 1, to); !r.done(); r.skip()) {
      const Item& item = r.peek();
      if (item.number != 0 && !before({item.at.line, k, r.index()}, key)) return r.index();
    }
    return to;
  }
  // An index of run k past every group before `key`: where its first
  // sample at or after `key` is.
  std::size_t bound(std::size_t k, const Key& key) const {
    std::size_t p = firstSample(k, key);
    return p < samples_[k].size() ? samples_[k][p].index : runs_[k].to;
  }

  std::vector<Run> runs_;
  std::vector<std::vector<Sample>> samples_;  // each run's
  std::vector<Key> cuts_;                     // where each stretch starts
};

void Diagnostics::format(std::string_view file, const std::function<void(std::string_view)>& write,
                         unsigned threads) const {
  if (threads == 0 || !sorted_ || size() <= kStretchItems) {
    std::string out;
    format(file, out, [&write](std::string& block) {
      write(block);
      block.clear();
    });
    write(out);
    return;
  }
  Merge merge(*this);
  const std::size_t count = merge.stretches();
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  // A stretch goes to the slot of its number in a ring; this thread writes
  // them in order, and a thread formats one only once its slot is written.
  // Two slots a thread: a thread that finishes early seldom has to wait
  // for one slow stretch before it can go on.
  // Each slot on cache lines of its own: threads that write their lines
  // side by side then never write to one line of memory.
  struct alignas(64) Slot {
    std::string text;
    std::atomic<std::size_t> holds{kNone};  // the stretch formatted in it
    std::exception_ptr fault;               // why it could not be
  };
  std::vector<Slot> ring(2 * static_cast<std::size_t>(threads) + 2);
  std::atomic<std::size_t> claimed{0}, written{0};  // stretches so far
  std::atomic<bool> stopping{false};
  auto work = [&] {
    std::vector<Reader> readers;
    for (;;) {
      std::size_t c = claimed.fetch_add(1);
      for (;;) {
        if (c >= count || stopping.load()) return;
        std::size_t w = written.load();
        if (c < w + ring.size()) break;
        written.wait(w);
      }
      Slot& slot = ring[c % ring.size()];
      try {
        slot.text.clear();
        merge.format(c, file, slot.text, readers);
      } catch (...) {
        slot.fault = std::current_exception();
      }
      slot.holds.store(c);
      slot.holds.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  auto stop = [&] {
    stopping.store(true);
    written.fetch_add(1);  // wakes those waiting for a slot, to see the stop
    written.notify_all();
    for (std::thread& t : pool) t.join();
  };
  std::exception_ptr fault;
  try {
    // While the next stretch to write is not ready, this thread formats one
    // not yet taken (all of them, when no other thread could be started).
    std::vector<Reader> readers;
    for (std::size_t w = 0; w < count && !fault; ++w) {
      Slot& slot = ring[w % ring.size()];
      for (std::size_t held; (held = slot.holds.load()) != w;) {
        std::size_t c = claimed.load();
        while (c < count && c < w + ring.size() && !claimed.compare_exchange_weak(c, c + 1)) {
        }
        if (c >= count || c >= w + ring.size()) {
          slot.holds.wait(held);
          continue;
        }
        Slot& mine = ring[c % ring.size()];
        mine.text.clear();
        merge.format(c, file, mine.text, readers);
        mine.holds.store(c);
      }
      if (slot.fault) {
        fault = slot.fault;
        break;
      }
      write(slot.text);
      written.store(w + 1);
      written.notify_all();
    }
  } catch (...) {
    stop();
    throw;
  }
  stop();
  if (fault) std::rethrow_exception(fault);
}

}  // namespace krv::driver
