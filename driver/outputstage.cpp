#include "driver/outputstage.h"

#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recfile/columns.h"

namespace krv::driver {

namespace {

// The 80 columns of a line to be numbered, as phase two has just written
// them: columns 1-8 in one store of their own (the line writer's last), the
// rest in 16-byte stores. Each load here lies within one of those stores,
// so that none waits for two of them to land: 1-8 and 9-16 are read as
// halves, the rest 16 at a time.
void copyLine(char* to, const char* from) {
#if defined(__SSE2__)
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to),
                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 8),
                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + 8)));
  for (std::size_t i = 16; i < 80; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#else
  std::memcpy(to, from, 80);
#endif
}

// How far ahead of phase two's stores the block's lines are asked for.
constexpr std::size_t kOwnAheadBytes = 2048;

}  // namespace

OutputStage::OutputStage(WholeFile& output, LabelCheck& labels, const Origin* const& current)
    : output_(output), labels_(labels), current_(current) {
  // Without a thread for the label check (none could be started), the
  // writer's thread makes it itself.
  try {
    checkThread_ = std::thread([this] { check(); });
  } catch (const std::system_error&) {
  }
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    checks_.close();
    if (checkThread_.joinable()) checkThread_.join();
    throw;
  }
}

OutputStage::~OutputStage() {
  queue_.close();
  if (thread_.joinable()) thread_.join();
  if (checkThread_.joinable()) checkThread_.join();
}

void OutputStage::line(std::string_view text, logic::LineKind kind) {
  // A numbered line comes whole, its blanks dropped once it is numbered.
  if (kind != logic::LineKind::kNumbered) text = trimBlanks(text);
  // A block is handed over before a line would take it past its size, so
  // that its memory, made once, never grows.
  if ((filling_.size + text.size() > kBlockBytes || filling_.count == kBlockLines) &&
      filling_.count > 0)
    handOver();
  if (!filling_.lines) filling_.lines = std::make_unique_for_overwrite<Block::Line[]>(kBlockLines);
  if (fresh_) {
    std::size_t n = filling_.origins.size();
    if (n + 4 < filling_.origins.capacity()) ownAhead(filling_.origins.data() + n + 4);
    filling_.origins.push_back(*current_);
    fresh_ = false;
  }
  std::size_t need = filling_.size + text.size();
  if (need > filling_.room) {
    // Made once for a block; larger only for a line longer than a block.
    std::size_t room = need > kBlockBytes ? need : kBlockBytes;
    auto bytes = std::make_unique_for_overwrite<char[]>(room);
    if (filling_.size > 0) std::memcpy(bytes.get(), filling_.bytes.get(), filling_.size);
    filling_.bytes = std::move(bytes);
    filling_.room = room;
  }
  // Phase two has just written the line: read in the pieces it wrote it
  // in, it is read at once, where the library's copy reads wider pieces
  // that straddle two stores and wait for both to land.
  char* at = filling_.bytes.get() + filling_.size;
  // Two lines ahead for each line handed over, which may be longer than one.
  if (need + kOwnAheadBytes + kLineBytes <= filling_.room) {
    ownAhead(at + kOwnAheadBytes);
    ownAhead(at + kOwnAheadBytes + kLineBytes);
  }
  if (filling_.count % 8 == 0 && filling_.count + 64 < kBlockLines)
    ownAhead(&filling_.lines[filling_.count + 64]);
  if (text.size() == 80)
    copyLine(at, text.data());
  else
    copyInPieces(at, text.data(), text.size());
  filling_.size = need;
  filling_.lines[filling_.count++] = {static_cast<std::uint32_t>(need),
                                      static_cast<std::uint16_t>(filling_.origins.size() - 1),
                                      kind};
}

void OutputStage::handOver() {
  queue_.put(filling_);
  fresh_ = true;  // each block starts with the record's origin
}

void OutputStage::finish() {
  if (filling_.count > 0) handOver();
  queue_.close();
  if (thread_.joinable()) thread_.join();
  if (checkThread_.joinable()) checkThread_.join();
  if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
  if (checkFault_) std::rethrow_exception(std::exchange(checkFault_, nullptr));
}

// Line `i` of a block as it goes into the output: a numbered line gets the
// next number (`sequence`, which a counted line also moves on) in `out`.
std::string_view OutputStage::shown(const Block& block, std::size_t i, std::size_t start,
                                    int& sequence, char* out) {
  const Block::Line& line = block.lines[i];
  std::string_view text = block.text().substr(start, line.end - start);
  if (line.kind == logic::LineKind::kNumbered) {
    sequence = (sequence + 1) % 10000;
    const char* columns = text.data();
    char padded[80];
    if (text.size() < sizeof padded) {
      // Shorter than the 80 columns a pass hands over: blank-padded.
      std::memset(padded, ' ', sizeof padded);
      std::memcpy(padded, text.data(), text.size());
      columns = padded;
    }
    return logic::numberedLine(columns, sequence, out);
  }
  if (line.kind == logic::LineKind::kCounted) sequence = (sequence + 1) % 10000;
  return text;
}

// The writer's thread: each block's lines numbered and written, then the
// block handed on to the label check's thread, whose spare blocks come back
// here and go back to phase two from here.
void OutputStage::run() {
  bool checking = checkThread_.joinable();
  try {
    Block block;
    int sequence = 0;  // numbered lines so far, shown modulo 10000, as phase two counts them
    // A block's lines as written, each ended by CR LF, handed to the output
    // at once: a numbered line is made here in place, all its 80 columns,
    // and then ends after its last text.
    std::unique_ptr<char[]> written;
    std::size_t room = 0;
    while (queue_.take(block)) {
      std::size_t need = block.size + 82 * block.count;
      if (need > room) {
        written = std::make_unique_for_overwrite<char[]>(need);
        room = need;
      }
      char* out = written.get();
      for (std::size_t i = 0, start = 0; i < block.count; start = block.lines[i++].end) {
        std::string_view text = shown(block, i, start, sequence, out);
        if (text.data() != out) {
          std::memcpy(out, text.data(), text.size());
          text = std::string_view(out, text.size());
        }
        std::memcpy(out + text.size(), "\r\n", 2);
        out += text.size() + 2;
        if (!checking) labels_.line(text, block.origins[block.lines[i].source]);
      }
      output_.lines(std::string_view(written.get(), static_cast<std::size_t>(out - written.get())));
      if (checking) checks_.put(block);
    }
  } catch (...) {
    fault_ = std::current_exception();
    queue_.cancel();
  }
  checks_.close();
}

// The label check's thread: the lines of each block as the output has
// them, numbered again the same way, each checked at its record's origin.
// A failure here stops the writer and phase two as one of the writer's
// would.
void OutputStage::check() {
  try {
    Block block;
    int sequence = 0;
    char numbered[80];
    while (checks_.take(block)) {
      for (std::size_t i = 0, start = 0; i < block.count; start = block.lines[i++].end)
        labels_.line(shown(block, i, start, sequence, numbered),
                     block.origins[block.lines[i].source]);
    }
  } catch (...) {
    checkFault_ = std::current_exception();
    checks_.cancel();
    queue_.cancel();
  }
}

}  // namespace krv::driver
