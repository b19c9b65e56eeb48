// Writing a translation: whole or not at all. The lines go into a new file
// beside the target, which is renamed over the target only when every byte
// has been written; a failure leaves an earlier file of that name as it was.
#pragma once

#include <string>
#include <vector>

namespace krv {

// Writes `lines` as the passes write a file: each line ended by CR LF, one
// Ctrl-Z after the last. "" or the reason it failed.
std::string writeWhole(const std::string& path, const std::vector<std::string>& lines);

// Reads the process's file-creation mask once, before any thread starts, so
// that new files get the permissions an ordinary create would give them.
void rememberCreationMask();

}  // namespace krv
