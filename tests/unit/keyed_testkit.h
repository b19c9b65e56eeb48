// Shared pieces of the member library tests: a scratch directory, files as
// bytes, binary fixtures written as hex text, and an independent reading of
// a data file's records straight from its bytes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recfile/keyedfile.h"
#include "recfile/memberrecord.h"
#include "tests/unit/scratch_dir.h"

namespace krv::testkit {

namespace fs = std::filesystem;

// A library test's scratch directory: in memory, where the library's
// commits, thousands in some tests, do not wait for a disk.
struct LibraryDir : ScratchDir {
  LibraryDir() : ScratchDir(Where::kMemory) {}
};

// A member library made anew under `base` from {key, line} rows (the key
// as the library files it: the name padded to 8, the line number in four
// digits); 0, or the first failure of the library.
inline int writeMembers(const std::string& base,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> rows) {
  recfile::KeyedFile library;
  if (int status = library.create(base)) return status;
  for (const auto& [key, line] : rows) {
    std::string record(recfile::member::kRecordLength, ' ');
    recfile::putMemberField(record, recfile::member::kLine, line);
    recfile::putMemberField(record, recfile::member::kKey, key);
    if (int status = library.add(record)) return status;
  }
  return library.close();
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes from hex text, one line each: "OFFSET: hh hh hh ... comment". The
// bytes go at the (hex) offset, the first token that is not two hex digits
// starts the comment, and every byte not given is zero. A line "size N"
// (decimal) sets the length; otherwise the file ends after the last byte.
// A line "base" starts from the bytes passed in instead of nothing.
inline std::string fromHex(const std::string& text, const std::string& base = {}) {
  std::string out;
  std::size_t size = 0;
  bool sized = false;
  std::istringstream lines(text);
  std::string line;
  auto isHex = [](const std::string& t) {
    return t.size() == 2 && std::isxdigit(static_cast<unsigned char>(t[0])) &&
           std::isxdigit(static_cast<unsigned char>(t[1]));
  };
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "base") {
      out = base;
      continue;
    }
    if (first == "size") {
      words >> size;
      sized = true;
      continue;
    }
    if (first.back() != ':') continue;
    std::size_t at = std::stoul(first.substr(0, first.size() - 1), nullptr, 16);
    std::string tok;
    while (words >> tok && isHex(tok)) {
      if (out.size() <= at) out.resize(at + 1, '\0');
      out[at++] = static_cast<char>(std::stoul(tok, nullptr, 16));
    }
  }
  if (sized) out.resize(size, '\0');
  return out;
}

// SOURCE_DATE_EPOCH for the life of the object, so that dates are known.
class FixedDate {
 public:
  explicit FixedDate(const char* epoch) {
    const char* old = std::getenv("SOURCE_DATE_EPOCH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("SOURCE_DATE_EPOCH", epoch, 1);
  }
  ~FixedDate() {
    if (had_)
      ::setenv("SOURCE_DATE_EPOCH", old_.c_str(), 1);
    else
      ::unsetenv("SOURCE_DATE_EPOCH");
  }

 private:
  bool had_ = false;
  std::string old_;
};

// The records of a data file read straight from its bytes, without the
// library: header length at 8, record length at 10, count at 4.
struct RawTable {
  std::vector<std::string> records;  // each with its deletion flag
};

inline RawTable rawTable(const std::string& bytes) {
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
  std::size_t count = u(4) | u(5) << 8 | u(6) << 16 | std::size_t(u(7)) << 24;
  std::size_t header = u(8) | u(9) << 8;
  std::size_t length = u(10) | u(11) << 8;
  RawTable t;
  for (std::size_t r = 0; r < count; ++r)
    t.records.push_back(bytes.substr(header + r * length, length));
  return t;
}

// A result every operation may give: found, not found, or a failure number.
inline bool isResult(int status) {
  return status == recfile::KeyedFile::kFound || status == recfile::KeyedFile::kNotFound ||
         (status >= recfile::keyedfail::kCreateData && status <= recfile::keyedfail::kNotOpen);
}

// A 96-character member library record: text in 1-80, the key in 81-92,
// FLDB in 93-96.
inline std::string libraryRecord(const std::string& key, const std::string& text,
                                 const std::string& tail = "    ") {
  std::string r = text;
  r.resize(80, ' ');
  std::string k = key;
  k.resize(12, ' ');
  std::string t = tail;
  t.resize(4, ' ');
  return r + k + t;
}

}  // namespace krv::testkit
