// A record filled from a text in whole 16-byte stores. The passes read a
// record they are handed in 16-byte pieces at once; a record written by a
// copy of the text's own length and a fill of blanks after it leaves
// pieces that straddle two stores, and each such load waits for the
// stores to land. Written a piece at a time, every load the passes make
// finds its bytes in one store.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recfile/linefile.h"

namespace krv::driver {

// The bytes read may go up to 15 past the end of `text`: the caller keeps
// that many readable bytes after it (they are not copied). When the record
// is known to be blank from position `blankFrom` + 1 on, the pieces past
// both that and the text are left as they are.
inline void putRecord(recfile::Record& record, std::string_view text,
                      std::size_t blankFrom = recfile::Record::kSize) {
  std::size_t n = text.size() < recfile::Record::kSize ? text.size() : recfile::Record::kSize;
#if defined(__SSE2__)
  static_assert(recfile::Record::kSize % 16 == 0);
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  char* out = record.data();
  std::size_t end = n > blankFrom ? n : blankFrom;
  if (end > recfile::Record::kSize) end = recfile::Record::kSize;
  for (std::size_t i = 0; i < end; i += 16) {
    __m128i piece = blanks;
    if (i < n) {
      piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      if (n - i < 16) {
        __m128i kept = _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(n - i)));
        piece = _mm_or_si128(_mm_and_si128(kept, piece), _mm_andnot_si128(kept, blanks));
      }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), piece);
  }
#else
  (void)blankFrom;
  record.set(1, recfile::Record::kSize, text.substr(0, n));
#endif
}

// How many readable bytes putRecord needs after its text.
constexpr std::size_t kRecordSlack = 16;

}  // namespace krv::driver
