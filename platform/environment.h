// The master environment: the block of NAME=value entries that outlives a
// program and that batch scripts read their settings from.
//
// The block is kept in its PC layout so that room is counted exactly as it
// is in a command interpreter's environment: each entry ends with a zero
// byte, one more zero byte ends the whole sequence, and the block cannot hold
// more than its capacity. On Linux the block starts as the environment this
// program received; what changes in it is handed back to the calling shell
// (see handBackEntry), because a program cannot write its parent's
// environment itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krv::platform {

struct MasterEnvironment {
  std::string block;         // entries, each ended by a zero byte, then one more zero byte
  std::size_t capacity = 0;  // bytes the block may hold in all
};

constexpr std::size_t kDefaultEnvironmentSize = 32768;  // the largest master environment
constexpr std::size_t kLargestEnvironmentSize = 1048576;
constexpr const char* kEnvironmentSizeSetting = "KRV_ENV_SIZE";
constexpr const char* kHandBackSetting = "KRV_RESULT_FD";

// The capacity a KRV_ENV_SIZE value asks for: a decimal number from 1 to
// kLargestEnvironmentSize; anything else (unset, empty, not a number, out of
// range) gives kDefaultEnvironmentSize.
std::size_t environmentCapacity(const char* setting);

// A block holding the entries in order, cut at the capacity when they do not
// fit (the block then has no end, see usedLength).
MasterEnvironment masterEnvironmentFrom(const std::vector<std::string>& entries,
                                        std::size_t capacity);

// The offset of the zero byte that ends the sequence of entries; nothing when
// the block has no such end within its capacity.
std::optional<std::size_t> usedLength(const MasterEnvironment& env);

// Removes the first entry that begins with NAME= (exact, case-sensitive);
// the entries after it move down. False when there was none.
bool removeEntry(MasterEnvironment& env, std::string_view name);

// Appends NAME=value with its zero byte and the final zero byte when they fit
// within the capacity; false (block unchanged) when they do not or when the
// block has no end.
bool appendEntry(MasterEnvironment& env, std::string_view name, std::string_view value);

// The value of the first NAME= entry, up to its zero byte; nothing when none.
std::optional<std::string> entryValue(const MasterEnvironment& env, std::string_view name);

// The master environment of this run: the entries of `envp` (the program's
// environment) except the hand-back setting, with the capacity that
// KRV_ENV_SIZE asks for.
MasterEnvironment receivedEnvironment(char** envp);

// Hands the state of entry NAME back to the calling shell through the file
// descriptor that KRV_RESULT_FD names: "=" followed by the value when the
// entry exists, "-" when it does not. Nothing is written when the setting is
// absent (the program was not started by the shell function). False when the
// setting is present but the bytes could not be written.
bool handBackEntry(const MasterEnvironment& env, std::string_view name);

}  // namespace krv::platform
