// The platform services behind WHAT's probes: what they make of the
// system's own reports.
#include <gtest/gtest.h>

#include <map>

#include "platform/drives.h"
#include "platform/memory.h"
#include "platform/osversion.h"
#include "platform/printer.h"

namespace krv::platform {
namespace {

TEST(OsVersion, KernelReleaseTexts) {
  struct Row {
    const char* release;
    int major;
    int minor;
  } rows[] = {
      {"6.1.0-18-amd64", 6, 10},
      {"5.15.0-91-generic", 5, 15},
      {"5.4.0", 5, 40},
      {"6.123", 6, 12},
      {"3.30", 3, 30},
      {"10.0", 10, 0},
      {"6", 0, 0},
      {"6.", 0, 0},
      {"x6.1", 0, 0},
      {"", 0, 0},
      {".1", 0, 0},
  };
  for (const Row& r : rows) {
    OsVersion v = parseRelease(r.release);
    EXPECT_EQ(v.major, r.major) << r.release;
    EXPECT_EQ(v.minor, r.minor) << r.release;
  }
}

TEST(Memory, AvailableFromMeminfo) {
  EXPECT_EQ(memAvailableFrom("MemTotal:  100 kB\nMemFree:    20 kB\nMemAvailable:   1465 kB\n"),
            1465u * 1024);
  EXPECT_EQ(memAvailableFrom("MemAvailable:0 kB"), 0u);
  EXPECT_EQ(memAvailableFrom("MemTotal: 100 kB\n"), std::nullopt);
  EXPECT_EQ(memAvailableFrom("MemAvailable: kB\n"), std::nullopt);
  EXPECT_EQ(memAvailableFrom(""), std::nullopt);
}

TEST(Printer, PortStatusInPcForm) {
  // Port: 80 not busy, 40 acknowledge (active low), 20 paper out, 10 selected,
  // 08 error (active low).
  struct Row {
    unsigned char port;
    unsigned char pc;
  } rows[] = {
      {0xD8, 0x90},  // ready: not busy, selected, no acknowledge pending, no error
      {0x58, 0x10},  // busy
      {0xF8, 0xB0},  // out of paper
      {0xD0, 0x98},  // error line low
      {0x98, 0xD0},  // acknowledge line low
      {0xDF, 0x90},  // the unused low bits are dropped
      {0x00, 0x48},
  };
  for (const Row& r : rows) EXPECT_EQ(printerStatusFromPort(r.port), r.pc) << int(r.port);
}

TEST(Drives, LettersAndThePlaceOfADirectory) {
  std::map<std::string, std::string> settings = {
      {"KRV_DRIVE_D", "/mnt/data/"},
      {"KRV_DRIVE_E", "/mnt/data/sub"},
      {"KRV_DRIVE_C", "/elsewhere"},  // C stays the root file system
      {"KRV_DRIVE_A", ""},
  };
  DriveMap map = driveMapFrom([&](const char* name) -> const char* {
    auto it = settings.find(name);
    return it == settings.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(driveDirectory(map, 'C'), "/");
  EXPECT_EQ(driveDirectory(map, 'c'), "/");
  EXPECT_EQ(driveDirectory(map, 'D'), "/mnt/data");
  EXPECT_EQ(driveDirectory(map, 'A'), std::nullopt);
  EXPECT_EQ(driveDirectory(map, 'B'), std::nullopt);
  EXPECT_EQ(driveDirectory(map, '1'), std::nullopt);
  EXPECT_EQ(driveDirectory(map, ':'), std::nullopt);

  struct Row {
    const char* path;
    char drive;
    const char* dir;
  } rows[] = {
      {"/", 'C', "\\"},
      {"/home/user", 'C', "\\home\\user"},
      {"/mnt", 'C', "\\mnt"},
      {"/mnt/data", 'D', "\\"},
      {"/mnt/data/REPORTS/2024", 'D', "\\REPORTS\\2024"},
      {"/mnt/database", 'C', "\\mnt\\database"},
      {"/mnt/data/sub/x", 'E', "\\x"},
      {"/mnt/data/subway", 'D', "\\subway"},
  };
  for (const Row& r : rows) {
    DrivePlace p = drivePlace(map, r.path);
    EXPECT_EQ(p.drive, r.drive) << r.path;
    EXPECT_EQ(p.directory, r.dir) << r.path;
  }
}

}  // namespace
}  // namespace krv::platform
