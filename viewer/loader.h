// Getting the viewer's file into memory: opening it, the size limit, reading
// it whole into the text buffer, and where its text ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace krv::viewer {

constexpr std::size_t kBufferSize = 65520;     // 4095 paragraphs of 16 bytes
constexpr std::size_t kSizeLimit = 65536;      // a file this big never loads
constexpr std::size_t kCtrlZWindow = 255;      // bytes looked at for the final Ctrl-Z
constexpr std::size_t kStatusNameLength = 12;  // room for the name on the status line

enum class LoadResult {
  kLoaded,     // the text is in the buffer
  kNotFound,   // no normal file of that name could be opened
  kTooBig,     // 65,536 bytes or more, or more than the buffer holds
  kReadError,  // the file opened but could not be read
};

struct TextFile {
  std::vector<unsigned char> buffer;  // the text buffer, allocated once
  std::size_t bytesRead = 0;          // bytes of the file in the buffer
  std::size_t textLength = 0;         // bytes that count as text
  std::string statusName;             // the file's name as the status line shows it
  std::string_view text() const {
    return {reinterpret_cast<const char*>(buffer.data()), textLength};
  }
};

// The text buffer: kBufferSize bytes unless a smaller one is asked for.
TextFile makeTextFile(std::size_t bufferSize = kBufferSize);

// Opens the named normal file, checks its size and reads it whole.
LoadResult loadFile(TextFile& file, const std::string& name);

// The length of the text in the first `length` bytes: up to the last Ctrl-Z
// when one is among the final 255 bytes, else all of them.
std::size_t textLengthOf(const unsigned char* bytes, std::size_t length);

// The name as the status line shows it: no directory, upper case, at most 12
// characters.
std::string statusNameOf(std::string_view path);

}  // namespace krv::viewer
