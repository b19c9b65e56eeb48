/*
 * Translates between drive letters and Linux directories through a 26-slot table indexed by
 * letter. The table is filled from settings, and for a real run each directory is then resolved,
 * so that a plain prefix comparison with a path from getcwd works. A letter is looked up by
 * reading one slot; the reverse direction searches for the longest directory that holds the path.
 */
#include "platform/drives.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace krv::platform {

namespace {

std::string withoutTrailingSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// True when `path` is `dir` or lies below it.
bool liesIn(std::string_view path, std::string_view dir) {
  if (dir == "/") return !path.empty() && path[0] == '/';
  if (path.substr(0, dir.size()) != dir) return false;
  // The match must end at a slash, so /mnt/data holds /mnt/data/x but not /mnt/database.
  return path.size() == dir.size() || path[dir.size()] == '/';
}

}  // namespace

DriveMap driveMapFrom(const std::function<const char*(const char*)>& setting) {
  DriveMap map;
  map.dirs[2] = "/";
  std::string name = "KRV_DRIVE_X";
  for (int i = 0; i < 26; ++i) {
    if (i == 2) continue;  // C is always the root file system
    name.back() = static_cast<char>('A' + i);
    const char* dir = setting(name.c_str());
    if (dir && *dir) map.dirs[static_cast<std::size_t>(i)] = withoutTrailingSlashes(dir);
  }
  return map;
}

DriveMap driveMapFromEnvironment() {
  DriveMap map = driveMapFrom([](const char* name) { return std::getenv(name); });
  for (std::string& dir : map.dirs) {
    if (dir.empty()) continue;
    char real[PATH_MAX];
    // A directory that cannot be resolved keeps its text as given, so its letter remains a drive.
    if (::realpath(dir.c_str(), real)) dir = real;
  }
  return map;
}

std::optional<std::string> driveDirectory(const DriveMap& map, char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const std::string& dir = map.dirs[static_cast<std::size_t>(letter - 'A')];
  if (dir.empty()) return std::nullopt;
  return dir;
}

DrivePlace drivePlace(const DriveMap& map, std::string_view path) {
  std::size_t best = 2;
  for (std::size_t i = 0; i < map.dirs.size(); ++i) {
    const std::string& dir = map.dirs[i];
    if (dir.empty() || !liesIn(path, dir)) continue;
    // Only a strictly longer directory wins, so C keeps its place against another drive set to
    // "/".
    if (dir.size() > map.dirs[best].size()) best = i;
  }
  const std::string& root = map.dirs[best];
  // With D as /mnt/data, /mnt/data/REPORTS leaves /REPORTS, which becomes \REPORTS because the
  // leading backslash is already there.
  std::string_view rest = root == "/" ? path : path.substr(root.size());
  DrivePlace place;
  place.drive = static_cast<char>('A' + best);
  place.directory = "\\";
  for (char c : rest) {
    if (c == '/') {
      if (place.directory.back() != '\\') place.directory.push_back('\\');
    } else {
      place.directory.push_back(c);
    }
  }
  if (place.directory.size() > 1 && place.directory.back() == '\\') place.directory.pop_back();
  return place;
}

std::string currentDirectory() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return "/";
  return buf;
}

}  // namespace krv::platform
