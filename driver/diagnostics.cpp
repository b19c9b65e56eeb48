#include "driver/diagnostics.h"

#include <algorithm>

#include "driver/errortext.h"

namespace krv {

void Diagnostics::error(const Origin& at, int number, const std::string& detail) {
  std::string text(errorText(number));
  if (!detail.empty()) text += ": " + detail;
  items.push_back({at, number, text});
  ++errors;
}

void Diagnostics::note(const Origin& at, const std::string& text) {
  items.push_back({at, 0, text});
}

void Diagnostics::failure(const std::string& name, const std::string& reason) {
  fails.push_back("krv: " + name + ": " + reason);
}

void Diagnostics::sortByLine() {
  // An error and the notes after it move together.
  std::vector<std::vector<Diagnostic>> groups;
  for (Diagnostic& d : items) {
    if (d.number != 0 || groups.empty()) groups.emplace_back();
    groups.back().push_back(std::move(d));
  }
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
    return a.front().at.line < b.front().at.line;
  });
  items.clear();
  for (auto& g : groups)
    for (Diagnostic& d : g) items.push_back(std::move(d));
}

std::string lineSuffix(long line) {
  if (line <= 0) return {};
  std::string s(1, ':');
  s += std::to_string(line);
  return s;
}

std::string formatDiagnostic(const std::string& file, const Diagnostic& d) {
  std::string where = file;
  where += lineSuffix(d.at.line);
  std::string line = where + ": ";
  if (d.number == 0) return line + "note: " + d.text;
  line += "error ";
  line += std::to_string(d.number);
  line += ": " + d.text;
  if (!d.at.member.empty()) {
    line += " (in member " + d.at.member + ", line ";
    line += std::to_string(d.at.memberLine);
    line += ", called from " + where + ")";
  }
  return line;
}

std::string formatAll(const std::string& file, const Diagnostics& diags) {
  std::string out;
  for (const std::string& f : diags.fails) out += f + "\n";
  for (const Diagnostic& d : diags.items) out += formatDiagnostic(file, d) + "\n";
  return out;
}

}  // namespace krv
