// Drive letters on a system without drives.
//
// C is the root file system. Any other letter X is a drive when the setting
// KRV_DRIVE_X names a directory, which then stands for that drive's root
// (KRV_DRIVE_D=/mnt/data makes D:\REPORTS the directory /mnt/data/REPORTS).
// The current drive is the one whose directory holds the current directory,
// the most specific one when several do; C when no other does.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace krv::platform {

struct DriveMap {
  std::array<std::string, 26> dirs;  // directory of drive A..Z; empty: no such drive
};

// The map that the settings give; `setting(name)` returns a variable's value
// or nullptr. Directories are taken as given (see driveMapFromEnvironment).
DriveMap driveMapFrom(const std::function<const char*(const char*)>& setting);

// The map of this run, each directory resolved to its real path so that it
// compares with the current directory.
DriveMap driveMapFromEnvironment();

// The directory of a drive letter (upper or lower case); nothing when the
// letter is not a drive.
std::optional<std::string> driveDirectory(const DriveMap& map, char letter);

struct DrivePlace {
  char drive = 'C';       // current drive letter
  std::string directory;  // directory within it, PC style: "\" for its root, else "\DOS\UTIL"
};

// Where an absolute Linux path lies in drive terms.
DrivePlace drivePlace(const DriveMap& map, std::string_view path);

// The current directory of this process (its real path); "/" when it cannot
// be told.
std::string currentDirectory();

}  // namespace krv::platform
