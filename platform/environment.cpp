/*
 * Keeps the environment as one string of zero-terminated entries and finds, measures and removes
 * entries by walking that string from the start. The block is built from envp, changed in place,
 * and then read again to report one entry's state through a file descriptor, so the report must
 * come after the changes. Appending does not look for an existing entry: replacing a value takes a
 * removal first, or lookups keep finding the older one.
 */
#include "platform/environment.h"

#include <cstdlib>
#include <cstring>

#include "platform/terminal.h"

namespace krv::platform {

namespace {

// Calls `entry(offset, length)` for each entry up to the final zero byte and
// returns that byte's offset; nothing when the block has no end.
template <typename Fn>
std::optional<std::size_t> walkEntries(const std::string& block, Fn entry) {
  std::size_t pos = 0;
  while (pos < block.size() && block[pos] != '\0') {
    std::size_t end = block.find('\0', pos);
    if (end == std::string::npos) return std::nullopt;
    // A callback that returns false ends the walk, and the result is then that entry's offset, not
    // the end of the block.
    if (!entry(pos, end - pos)) return pos;
    pos = end + 1;
  }
  // Running off the string means the final zero was cut away.
  if (pos >= block.size()) return std::nullopt;
  return pos;
}

bool startsWithName(std::string_view entry, std::string_view name) {
  // The "=" must follow the name directly, so PATH does not match PATHEXT=; the size test keeps
  // that index inside the entry.
  return entry.size() > name.size() && entry.substr(0, name.size()) == name &&
         entry[name.size()] == '=';
}

}  // namespace

std::size_t environmentCapacity(const char* setting) {
  if (!setting || !*setting) return kDefaultEnvironmentSize;
  std::size_t value = 0;
  for (const char* p = setting; *p; ++p) {
    if (*p < '0' || *p > '9') return kDefaultEnvironmentSize;
    value = value * 10 + static_cast<std::size_t>(*p - '0');
    // Testing after each digit keeps the value small, so a long string of digits cannot overflow
    // it.
    if (value > kLargestEnvironmentSize) return kDefaultEnvironmentSize;
  }
  return value == 0 ? kDefaultEnvironmentSize : value;
}

MasterEnvironment masterEnvironmentFrom(const std::vector<std::string>& entries,
                                        std::size_t capacity) {
  MasterEnvironment env;
  env.capacity = capacity;
  for (const std::string& e : entries) {
    env.block += e;
    env.block.push_back('\0');
  }
  env.block.push_back('\0');
  if (env.block.size() > capacity) env.block.resize(capacity);
  return env;
}

std::optional<std::size_t> usedLength(const MasterEnvironment& env) {
  return walkEntries(env.block, [](std::size_t, std::size_t) { return true; });
}

bool removeEntry(MasterEnvironment& env, std::string_view name) {
  std::optional<std::size_t> found;
  std::size_t foundLength = 0;
  walkEntries(env.block, [&](std::size_t pos, std::size_t length) {
    if (!startsWithName(std::string_view(env.block).substr(pos, length), name)) return true;
    found = pos;
    foundLength = length;
    return false;
  });
  if (!found) return false;
  // The extra byte is the entry's own zero; left behind, it would look like the end of the block
  // and hide the entries after it.
  env.block.erase(*found, foundLength + 1);
  return true;
}

bool appendEntry(MasterEnvironment& env, std::string_view name, std::string_view value) {
  std::optional<std::size_t> used = usedLength(env);
  if (!used) return false;
  // A with value xy needs 1 + 1 + 2 + 2 = 6 bytes, so it just fits an empty block of capacity 6.
  std::size_t need = name.size() + 1 + value.size() + 2;  // "=", the entry's zero, the final zero
  if (*used + need > env.capacity) return false;
  // Drops the old final zero, so the new entry starts where it stood.
  env.block.resize(*used);
  env.block.append(name);
  env.block.push_back('=');
  env.block.append(value);
  env.block.push_back('\0');
  env.block.push_back('\0');
  return true;
}

std::optional<std::string> entryValue(const MasterEnvironment& env, std::string_view name) {
  std::optional<std::string> value;
  walkEntries(env.block, [&](std::size_t pos, std::size_t length) {
    std::string_view entry = std::string_view(env.block).substr(pos, length);
    if (!startsWithName(entry, name)) return true;
    value = std::string(entry.substr(name.size() + 1));
    return false;
  });
  return value;
}

MasterEnvironment receivedEnvironment(char** envp) {
  std::vector<std::string> entries;
  const char* size = nullptr;
  std::string sizePrefix = std::string(kEnvironmentSizeSetting) + "=";
  for (char** e = envp; e && *e; ++e) {
    std::string_view entry(*e);
    if (startsWithName(entry, kHandBackSetting)) continue;  // the hand-back, not a setting
    // A later duplicate of the size setting overrides an earlier one, and the setting also stays
    // in the block as an ordinary entry.
    if (entry.substr(0, sizePrefix.size()) == sizePrefix) size = *e + sizePrefix.size();
    entries.emplace_back(entry);
  }
  return masterEnvironmentFrom(entries, environmentCapacity(size));
}

bool handBackEntry(const MasterEnvironment& env, std::string_view name) {
  const char* setting = std::getenv(kHandBackSetting);
  if (!setting) return true;
  int fd = 0;
  for (const char* p = setting; *p; ++p) {
    // The bound is tested before a further digit is added, so fd never exceeds 99999.
    if (*p < '0' || *p > '9' || fd > 9999) return false;
    fd = fd * 10 + (*p - '0');
  }
  if (!*setting || fd <= 2) return false;  // never the console's own descriptors
  std::optional<std::string> value = entryValue(env, name);
  // An empty value goes out as "=" alone, which keeps it distinct from a missing entry.
  return writeAll(fd, value ? "=" + *value : std::string("-"));
}

}  // namespace krv::platform
