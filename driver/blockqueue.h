// Blocks handed from one thread to another in order, for the stages of a
// translation that run side by side (phase one, phase two, the writer of
// the output). The producer fills a block of its own and hands it over
// whole; at most a few full blocks wait, so the producer waits when the
// consumer falls behind and memory stays the same however long the
// program is. Blocks that were read come back to the producer as spares,
// with the memory they hold, so that a long run allocates nothing new.
//
// A Block is any movable type with clear(). The queue keeps a cache line
// of its own, so the two threads that take turns at its lock do not also
// fight over the memory beside it; each side's own block goes on a line of
// its own too (kLineBytes).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace krv::driver {

constexpr std::size_t kLineBytes = 64;

// Asks for the cache line at `at` to be made this core's own ahead of the
// stores to it. A block handed back as a spare was last read on the other
// side's core: a store to a line still held there waits until that core
// lets it go, and enough such stores in a row hold up every store behind
// them. Only a hint: no fault, nothing changes.
inline void ownAhead(const void* at) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(at)));
#else
  (void)at;
#endif
}

template <typename Block>
class alignas(kLineBytes) BlockQueue {
 public:
  explicit BlockQueue(std::size_t mostWaiting) : mostWaiting_(mostWaiting) {}

  // The producer's side: `block` is handed over and replaced by an empty
  // one. Once the consumer has cancelled, the block is dropped instead.
  void put(Block& block) {
    std::unique_lock<std::mutex> hold(m_);
    if (!cancelled_ && waiting_.size() >= mostWaiting_) {
      // Full: woken once the consumer has taken half, not for each block.
      producerWaits_ = true;
      room_.wait(hold, [this] { return cancelled_ || waiting_.size() <= mostWaiting_ / 2; });
      producerWaits_ = false;
    }
    if (cancelled_) {
      block.clear();
      return;
    }
    waiting_.push_back(std::move(block));
    block = Block();
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    }
    bool wake = consumerWaits_ && waiting_.size() >= wakeConsumerAt();
    hold.unlock();
    if (wake) filled_.notify_one();
    block.clear();
  }
  // No more blocks: the consumer sees the end after the last one.
  void close() {
    {
      std::lock_guard<std::mutex> hold(m_);
      closed_ = true;
    }
    filled_.notify_all();
  }

  // The consumer's side: `block`, read, is given back and replaced by the
  // next full one; false at the end (or once cancelled).
  bool take(Block& block) {
    std::unique_lock<std::mutex> hold(m_);
    if (!cancelled_ && !closed_ && waiting_.empty()) {
      // Empty: woken when half the room is filled, not for each block.
      consumerWaits_ = true;
      filled_.wait(hold,
                   [this] { return cancelled_ || closed_ || waiting_.size() >= wakeConsumerAt(); });
      consumerWaits_ = false;
    }
    if (cancelled_ || waiting_.empty()) return false;
    spare_.push_back(std::move(block));
    block = std::move(waiting_.front());
    waiting_.pop_front();
    bool wake = producerWaits_ && waiting_.size() <= mostWaiting_ / 2;
    hold.unlock();
    if (wake) room_.notify_one();
    return true;
  }
  // The consumer takes no more: what waits and whatever the producer still
  // hands over is dropped, so the producer never waits for it.
  void cancel() {
    {
      std::lock_guard<std::mutex> hold(m_);
      cancelled_ = true;
      waiting_.clear();
    }
    room_.notify_all();
    filled_.notify_all();
  }

 private:
  std::size_t wakeConsumerAt() const { return mostWaiting_ < 2 ? 1 : mostWaiting_ / 2; }

  std::mutex m_;
  std::condition_variable room_;    // the producer waits here for room
  std::condition_variable filled_;  // the consumer, for blocks
  std::size_t mostWaiting_;
  std::deque<Block> waiting_;  // full blocks, oldest first
  std::vector<Block> spare_;   // blocks read, kept for their memory
  bool producerWaits_ = false;
  bool consumerWaits_ = false;
  bool closed_ = false;
  bool cancelled_ = false;
};

}  // namespace krv::driver
