// The items of a Diagnostics read in order, for the report: those in its
// temporary file a block at a time, then those in memory.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "driver/diagnostics.h"

namespace krv::driver {

class Diagnostics::Reader {
 public:
  Reader(const Diagnostics& d, std::size_t from, std::size_t to) : d_(&d), next_(from), to_(to) {}
  // The items from `from` to `to` of `d` next; a block already read is
  // kept for them where it holds them.
  void reset(const Diagnostics& d, std::size_t from, std::size_t to) {
    if (&d != d_) block_.clear();
    d_ = &d;
    next_ = from;
    to_ = to;
  }
  bool done() const { return next_ >= to_; }
  // The next item; only when !done().
  const Item& peek() {
    if (next_ >= d_->spilled_) return d_->items_[next_ - d_->spilled_];
    if (next_ < blockStart_ || next_ >= blockStart_ + block_.size()) load();
    return block_[next_ - blockStart_];
  }
  void skip() { ++next_; }
  std::size_t index() const { return next_; }

 private:
  void load() {
    std::size_t n = std::min(kBlock, std::min(to_, d_->spilled_) - next_);
    block_.resize(n);
    blockStart_ = next_;
    std::size_t bytes = n * sizeof(Item), done = 0;
    auto* out = reinterpret_cast<char*>(block_.data());
    while (done < bytes) {
      ssize_t got = ::pread(::fileno(d_->file_.get()), out + done, bytes - done,
                            static_cast<off_t>(next_ * sizeof(Item) + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw std::runtime_error("the errors' temporary file cannot be read");
      done += static_cast<std::size_t>(got);
    }
  }
  static constexpr std::size_t kBlock = 1024;

  const Diagnostics* d_;
  std::size_t next_, to_;
  std::vector<Item> block_;
  std::size_t blockStart_ = 0;
};

}  // namespace krv::driver
