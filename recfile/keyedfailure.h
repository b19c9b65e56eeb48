// The failure numbers of the member library (KeyedFile), shown by the halt
// prompt as four digits ("HALT (DBC) #: 0203"). A key that is not found is
// no failure. Every number the files can give is in this table; the same
// table is in docs/behaviour.md under "Member libraries".
//
//   0201  the data file (.DBF) cannot be created
//   0202  the index file (.NDX) cannot be created
//   0203  the data file cannot be opened (it does not exist, or is refused)
//   0204  the index file cannot be opened (it does not exist, or is refused)
//   0205  the data file's length does not match its record count: fewer
//         records than the count says, or bytes beyond the counted records
//         (what a write that never finished leaves)
//   0206  the data file is not a dBASE III data file (version byte, header
//         length, field descriptors or record length wrong)
//   0207  the index file is not a dBASE III index file (header page wrong:
//         key length, entry size, keys per page, root or page count)
//   0208  the pair is not the layout asked for (record length, key field,
//         key expression, a numeric or date key, a UNIQUE index)
//   0209  the index is damaged (a page pointer out of range, a key count too
//         big for its page, a leaf where a node should be, a loop, a walk
//         longer than the file)
//   0210  the index and the data file are out of step: the index names a
//         record the data file does not hold, or one whose key is not the key
//         indexed, or it holds more or fewer entries than the data file
//         holds records
//   0211  a write to a pair opened for reading only
//   0212  writing is refused by the operating system, or writes fewer bytes
//         than asked (a full disk), or the file is at its size limit
//   0213  reading is refused by the operating system
//   0214  a rewrite with no record found by the last read by key
//   0215  a record to add or rewrite is not of the record length
//   0216  the layout asked for is impossible (key outside the record, a key
//         longer than 100, a record longer than 4000 characters)
//   0217  an operation on a library that is not open
//   0218  a run that did not finish left the library half-updated, and it
//         cannot be put back here (the files or the folder cannot be written)
#pragma once

namespace krv::recfile::keyedfail {

constexpr int kCreateData = 201;
constexpr int kCreateIndex = 202;
constexpr int kOpenData = 203;
constexpr int kOpenIndex = 204;
constexpr int kShortData = 205;
constexpr int kNotData = 206;
constexpr int kNotIndex = 207;
constexpr int kWrongLayout = 208;
constexpr int kIndexDamaged = 209;
constexpr int kBadRecordNumber = 210;
constexpr int kReadOnly = 211;
constexpr int kWriteFailed = 212;
constexpr int kReadFailed = 213;
constexpr int kNoCurrentRecord = 214;
constexpr int kRecordLength = 215;
constexpr int kBadLayout = 216;
constexpr int kNotOpen = 217;
constexpr int kUnsettled = 218;

}  // namespace krv::recfile::keyedfail
