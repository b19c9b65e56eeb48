#include "what/commandline.h"

namespace krv::what {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isLineEnd(std::string_view tail, std::size_t i) {
  return i >= tail.size() || tail[i] == '\r';
}

// Characters that end a name in a file control block.
bool endsName(char c) {
  if (static_cast<unsigned char>(c) <= ' ') return true;
  for (char t : std::string_view(".\"/\\[]:|<>+=;,"))
    if (c == t) return true;
  return false;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The name part of the word that starts at `from` (after blanks), upper
// case, as a file control block holds it: a leading drive "X:" is not part
// of the name. `next` is set to where the word ends.
std::string fcbName(std::string_view tail, std::size_t from, std::size_t& next) {
  std::size_t i = from;
  while (!isLineEnd(tail, i) && isBlank(tail[i])) ++i;
  std::size_t wordEnd = i;
  while (!isLineEnd(tail, wordEnd) && !isBlank(tail[wordEnd])) ++wordEnd;
  next = wordEnd;
  if (i + 1 < wordEnd && tail[i + 1] == ':') i += 2;  // a drive, as in B:
  std::string name;
  while (i < wordEnd && !endsName(tail[i]) && name.size() < 8) name.push_back(upper(tail[i++]));
  return name;
}

}  // namespace

std::string commandTailFrom(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail.push_back(' ');
    tail.append(argv[i]);
  }
  return tail;
}

CommandLine parseCommandTail(std::string_view tail) {
  CommandLine cl;
  std::size_t afterFirst = 0;
  std::string first = fcbName(tail, 0, afterFirst);
  if (first.empty()) return cl;
  cl.hasWord = true;
  cl.letter = first[0];
  cl.extended = first.size() > 1 && first[1] == 'E';
  std::size_t ignored = 0;
  std::string second = fcbName(tail, afterFirst, ignored);
  if (!second.empty()) cl.driveLetter = second[0];

  // The tail from its third character, its fourth with the extended flag.
  std::size_t i = cl.extended ? 3 : 2;
  for (;;) {
    while (!isLineEnd(tail, i) && isBlank(tail[i])) ++i;
    if (isLineEnd(tail, i)) return cl;
    if (tail[i] != '\'') break;
    std::size_t close = i + 1;
    while (!isLineEnd(tail, close) && tail[close] != '\'') ++close;
    if (isLineEnd(tail, close)) {
      ++i;  // no closing apostrophe: what follows is the argument
      break;
    }
    cl.prompt = std::string(tail.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  std::size_t end = i;
  while (!isLineEnd(tail, end) && !isBlank(tail[end])) ++end;
  if (end > i) cl.argument = std::string(tail.substr(i, end - i));
  return cl;
}

std::string dump(const CommandLine& cl) {
  if (!cl.hasWord) return "(no word)";
  std::string s(1, cl.letter);
  if (cl.extended) s += "E";
  if (cl.prompt) s += " <" + *cl.prompt + ">";
  if (cl.argument) s += " [" + *cl.argument + "]";
  if (cl.driveLetter != ' ') s += std::string(" drive ") + cl.driveLetter;
  return s;
}

}  // namespace krv::what
