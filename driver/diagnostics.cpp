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
  // An error and the notes after it move together: the groups are sorted by
  // where they start, and only moved once. Errors mostly come in line order
  // already, so that case costs one look.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].number != 0 || i == 0) starts.push_back(i);
  auto lineOf = [this](std::size_t start) { return items[start].at.line; };
  if (std::is_sorted(starts.begin(), starts.end(),
                     [&](std::size_t a, std::size_t b) { return lineOf(a) < lineOf(b); }))
    return;
  std::vector<std::size_t> order = starts;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lineOf(a) < lineOf(b); });
  std::vector<std::size_t> ends(items.size() + 1);
  for (std::size_t g = 0; g < starts.size(); ++g)
    ends[starts[g]] = g + 1 < starts.size() ? starts[g + 1] : items.size();
  std::vector<Diagnostic> sorted;
  sorted.reserve(items.size());
  for (std::size_t start : order)
    for (std::size_t i = start; i < ends[start]; ++i) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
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
