/*
 * Keeps track of which part of a text is on screen and moves it by keys. handleKey turns a key
 * into a move, and the moves shift the byte offset of the top line together with its number. No
 * index of lines is kept: line feeds are searched for from the current top. The number is adjusted
 * by the lines passed, except that a jump to the end counts it anew from carriage returns.
 */
#include "viewer/pager.h"

#include <algorithm>

namespace krv::viewer {

std::size_t findLineFeedForward(std::string_view text, std::size_t from) {
  std::size_t last = std::min(text.size(), from + kSearchReach);
  for (std::size_t i = from; i < last; ++i)
    if (text[i] == '\n') return i;
  return std::string_view::npos;
}

// Looks at `from` itself and the 253 bytes before it: from 1000, the lowest offset tried is 747. A
// hit is at least 1, so the caller can subtract 1 without wrapping.
std::size_t findLineFeedBack(std::string_view text, std::size_t from) {
  if (from < 1 || from >= text.size()) return std::string_view::npos;
  std::size_t lowest = from >= kSearchReach ? from - kSearchReach + 1 : 1;
  lowest = std::max<std::size_t>(lowest, 1);
  for (std::size_t i = from + 1; i-- > lowest;)
    if (text[i] == '\n') return i;
  return std::string_view::npos;
}

long countLinesBefore(std::string_view text, std::size_t top) {
  long count = 0;
  std::size_t end = std::min(top, text.size());
  while (end > 0) {
    std::size_t start = end > kSearchWindow ? end - kSearchWindow : 0;
    long inWindow = std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                               text.begin() + static_cast<std::ptrdiff_t>(end), '\r');
    if (inWindow == 0) break;
    count += inWindow;
    end = start;
  }
  return count;
}

void forwardLines(Pager& pager, int n) {
  std::size_t next = pager.top;
  for (int i = 0; i < n; ++i) {
    std::size_t lf = findLineFeedForward(pager.text, next);
    if (lf == std::string_view::npos) return;
    next = lf + 1;
  }
  if (next >= pager.text.size()) return;
  pager.top = next;
  pager.lineNumber += n;
}

// In "a\r\nb\r\nc\r\n" with top 6 and n = 1, the searches find the line feeds at 5 and 2, so the
// new top is 3.
void backLines(Pager& pager, int n) {
  if (pager.top == 0) return;
  // The first line feed found ends the line above the top; n more lead to
  // the end of the line above the new top.
  std::size_t from = pager.top - 1;
  std::size_t lf = std::string_view::npos;
  for (int i = 0; i <= n; ++i) {
    lf = findLineFeedBack(pager.text, from);
    if (lf == std::string_view::npos) {
      home(pager);
      return;
    }
    from = lf - 1;
  }
  pager.top = lf + 1;
  // After end() the number can be lower than the true one, because its count stops at a window
  // without carriage returns; hence the floor of 1.
  pager.lineNumber = std::max(1L, pager.lineNumber - n);
}

void home(Pager& pager) {
  pager.top = 0;
  pager.lineNumber = 1;
}

void end(Pager& pager) {
  pager.top = pager.text.size();
  backLines(pager, pager.textRows);
  // Must follow the move, since the count depends on the new top.
  pager.lineNumber = 1 + countLinesBefore(pager.text, pager.top);
}

KeyAction handleKey(Pager& pager, const platform::Key& key) {
  namespace scancode = platform::scancode;
  if (!key.special()) return key.ascii == platform::kEsc ? KeyAction::kQuit : KeyAction::kIgnored;
  switch (key.scan) {
    case scancode::kHome:
      home(pager);
      break;
    case scancode::kUp:
      backLines(pager, 1);
      break;
    case scancode::kPgUp:
      backLines(pager, pager.textRows);
      break;
    case scancode::kEnd:
      end(pager);
      break;
    case scancode::kDown:
      forwardLines(pager, 1);
      break;
    case scancode::kPgDn:
      forwardLines(pager, pager.textRows);
      break;
    default:
      return KeyAction::kIgnored;
  }
  return KeyAction::kMoved;
}

}  // namespace krv::viewer
