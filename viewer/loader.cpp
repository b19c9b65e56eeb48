/*
 * Reads a regular file whole into a buffer allocated beforehand and finds where its text ends. The
 * buffer must come from makeTextFile first, as loadFile never enlarges it. Both lengths are
 * cleared at the start and the text length is set last, so it stays 0 unless loading succeeds.
 */
#include "viewer/loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace krv::viewer {

namespace {

// Closes the file on every way out of loadFile.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

TextFile makeTextFile(std::size_t bufferSize) {
  TextFile file;
  file.buffer.assign(bufferSize, 0);
  return file;
}

std::size_t textLengthOf(const unsigned char* bytes, std::size_t length) {
  // For 300 bytes this is 45, so indexes 299 down to 45 are searched.
  std::size_t lowest = length > kCtrlZWindow ? length - kCtrlZWindow : 0;
  for (std::size_t i = length; i-- > lowest;)
    if (bytes[i] == 0x1A) return i;
  return length;
}

std::string statusNameOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string name(base.substr(0, kStatusNameLength));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

LoadResult loadFile(TextFile& file, const std::string& name) {
  file.bytesRead = 0;
  file.textLength = 0;
  if (name.empty()) return LoadResult::kNotFound;
  OpenFile f;
  f.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd < 0) return LoadResult::kNotFound;
  struct stat st {};
  if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return LoadResult::kNotFound;
  // Set before the size check, so a file that is too big still has its name to show.
  file.statusName = statusNameOf(name);

  std::size_t size = static_cast<std::size_t>(st.st_size);
  if (size >= kSizeLimit || size > file.buffer.size()) return LoadResult::kTooBig;
  while (file.bytesRead < size) {
    ssize_t n = ::read(f.fd, file.buffer.data() + file.bytesRead, size - file.bytesRead);
    // A signal interrupted the read before any byte came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LoadResult::kReadError;
    if (n == 0) break;  // the file got shorter: the bytes read are the file
    file.bytesRead += static_cast<std::size_t>(n);
  }
  file.textLength = textLengthOf(file.buffer.data(), file.bytesRead);
  return LoadResult::kLoaded;
}

}  // namespace krv::viewer
