// The items of a Diagnostics read in order, for the report: those in its
// temporary file a block at a time, then those in memory.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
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
  // The block of the file that holds the next item.
  void load() {
    std::size_t b = next_ / kBlockItems;
    std::uint64_t from = b == 0 ? 0 : d_->blockEnds_[b - 1], to = d_->blockEnds_[b];
    bytes_.resize(static_cast<std::size_t>(to - from));
    std::size_t done = 0;
    while (done < bytes_.size()) {
      ssize_t got = ::pread(::fileno(d_->file_.get()), bytes_.data() + done, bytes_.size() - done,
                            static_cast<off_t>(from + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw std::runtime_error("the errors' temporary file cannot be read");
      done += static_cast<std::size_t>(got);
    }
    block_.clear();
    blockStart_ = b * kBlockItems;
    if (!unpack(bytes_.data(), bytes_.data() + bytes_.size(), block_) ||
        block_.size() != std::min(kBlockItems, d_->spilled_ - blockStart_))
      throw std::runtime_error("the errors' temporary file cannot be read");
  }

  const Diagnostics* d_;
  std::size_t next_, to_;
  std::vector<Item> block_;  // the items of the block read last
  std::size_t blockStart_ = 0;
  std::string bytes_;  // the block as the file holds it
};

}  // namespace krv::driver
