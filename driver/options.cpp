/*
 * Reads the command line into Options and derives output names from input names. parseOptions()
 * goes through the arguments once from left to right, stopping at the first error, and checks how
 * options combine only after the loop, when all files are known.
 */
#include "driver/options.h"

#include <charconv>

namespace krv::driver {

namespace {

// The name without its last extension; a leading dot is no extension.
std::string withoutExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  // A dot in a directory name or at the start of the file name does not count: "a.b/prog" and
  // ".prog" stay whole, "a.b/prog.rpg" loses ".rpg".
  if (dot == std::string::npos || dot <= start) return path;
  return path.substr(0, dot);
}

bool parseCount(const std::string& text, int& n) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, n);
  // from_chars stops quietly at the first character that is no digit, so the end is compared to
  // refuse "4x"; a number too large for int fails through ec.
  return ec == std::errc() && ptr == end && n >= 1;
}

}  // namespace

std::string outputNameFor(const std::string& source) {
  return withoutExtension(source) + ".out";
}

std::string intermediateNameFor(const std::string& output) {
  return withoutExtension(output) + ".rpgpgm";
}

std::string parseOptions(const std::vector<std::string>& args, Options& o) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty argument are too short for options and land here to be refused by
    // name. After "--", "-x" is a file.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      if (a.empty()) return "an empty FILE name";
      if (a == "-") return "reading a program from standard input is not supported";
      o.files.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "-k" || a == "--keep-intermediate") {
      o.keepIntermediate = true;
    } else if (a[1] == 'o' || a[1] == 'L' || a[1] == 'j') {
      // The value follows the letter, or is the next argument.
      std::string value = a.substr(2);
      // "-oprog" carries its value; "-o prog" takes the next argument, even one beginning with
      // "-", and steps past it so that it is not read as a FILE.
      if (value.empty()) {
        if (i + 1 >= args.size()) return "option '" + a + "' needs a value";
        value = args[++i];
      }
      if (a[1] == 'o') {
        if (value.empty()) return "an empty output name";
        o.output = value;
      } else if (a[1] == 'L') {
        if (value.empty()) return "an empty library name";
        o.library = value;
      } else if (!parseCount(value, o.jobs)) {
        return "-j wants a number of at least 1, not '" + value + "'";
      }
    } else {
      return "unknown option '" + a + "'";
    }
  }
  // Help and version skip the checks on combinations, but an error found in the loop has already
  // been returned.
  if (o.help || o.version) return {};
  // This refuses -o without a FILE as well, so the next test need not mention it.
  if (o.output && o.files.size() != 1) return "-o names the output of exactly one FILE";
  if (o.files.empty() && (o.library || o.keepIntermediate))
    return "-L and -k are for FILEs; without a FILE krv works on SOURCE.DAT and MACROS";
  return {};
}

}  // namespace krv::driver
