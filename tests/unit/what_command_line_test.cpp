#include <gtest/gtest.h>

#include "what/commandline.h"

namespace krv::what {
namespace {

TEST(WhatCommandLine, TailsAsThePcReadsThem) {
  struct Row {
    const char* tail;
    const char* parsed;
  } rows[] = {
      {"", "(no word)"},
      {" ", "(no word)"},
      {" \t ", "(no word)"},
      {" C 'Continue (Y/N)?' YN", "C <Continue (Y/N)?> [YN] drive '"},
      {" c yn", "C [yn] drive Y"},
      {" C", "C"},
      // The first word's further characters start the argument.
      {" CYN", "C [YN]"},
      {" CEYN", "CE [YN]"},
      {" ce yn", "CE [yn] drive Y"},
      {" Se", "SE"},
      // Two blanks: the tail is read from the command letter itself.
      {"  C", "C [C]"},
      {"  CE", "CE [E]"},
      // Double quotes are ordinary characters.
      {" C \"Go on\" YN", "C [\"Go]"},
      // No closing apostrophe: the apostrophe is skipped.
      {" C 'Go YN", "C [Go] drive '"},
      {" C '", "C drive '"},
      {" C ' YN", "C drive '"},
      {" C '' YN", "C <> [YN] drive '"},
      {" C 'a' 'b' YN", "C <b> [YN] drive '"},
      // A prompt after the argument is not read.
      {" C YN 'late'", "C [YN] drive Y"},
      {" C\t'tab'\tYN", "C <tab> [YN] drive '"},
      {" C ~YN\r ignored", "C [~YN] drive ~"},
      {" S 'Name?'", "S <Name?> drive '"},
      {" FE MYFILE.TXT", "FE [MYFILE.TXT] drive M"},
      {" F my.txt and more", "F [my.txt] drive M"},
      // K takes its drive from the second word's name; in B: the B is a drive.
      {" K B", "K [B] drive B"},
      {" k b", "K [b] drive B"},
      {" K B:", "K [B:]"},
      {" KE A", "KE [A] drive A"},
      {" 7", "7"},
      {" X", "X"},
      {" V 13", "V [13] drive 1"},
      // A name begins after a drive; an empty name is no command word.
      {" C:", "(no word)"},
      {" \"C\"", "(no word)"},
      {" /?", "(no word)"},
      {" DOS", "D [OS]"},
      {" EXTRA", "E [XTRA]"},
      {" EEXTRA", "EE [XTRA]"},
  };
  for (const Row& r : rows) EXPECT_EQ(dump(parseCommandTail(r.tail)), r.parsed) << r.tail;
}

TEST(WhatCommandLine, TailFromTheLinuxArguments) {
  const char* none[] = {"WHAT"};
  EXPECT_EQ(commandTailFrom(1, none), "");
  const char* split[] = {"WHAT", "C", "'Go on?'", "YN"};
  EXPECT_EQ(commandTailFrom(4, split), " C 'Go on?' YN");
  const char* whole[] = {"WHAT", "C 'Go on?' YN"};
  EXPECT_EQ(commandTailFrom(2, whole), " C 'Go on?' YN");
  const char* twoBlanks[] = {"WHAT", " C"};
  EXPECT_EQ(commandTailFrom(2, twoBlanks), "  C");
}

}  // namespace
}  // namespace krv::what
