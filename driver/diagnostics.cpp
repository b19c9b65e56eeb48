#include "driver/diagnostics.h"

#include <algorithm>

#include "driver/errortext.h"

namespace krv {

void Diagnostics::add(const LineMap::Place& at, int number, std::string_view text) {
  auto it = textIds_.find(text);
  if (it == textIds_.end()) {
    it = textIds_.emplace(std::string(text), static_cast<std::uint32_t>(texts_.size())).first;
    texts_.emplace_back(text);
  }
  items_.push_back({at, it->second, number});
  if (number != 0) ++errors;
}

std::string Diagnostics::textOf(const Item& item) const {
  const std::string& kept = texts_[item.text];
  if (item.number == 0) return kept;
  std::string text(errorText(item.number));
  if (!kept.empty()) text += ": " + kept;
  return text;
}

void Diagnostics::error(const Origin& at, int number, const std::string& detail) {
  add(places_.place(at), number, detail);
}

void Diagnostics::note(const Origin& at, const std::string& text) {
  add(places_.place(at), 0, text);
}

void Diagnostics::failure(const std::string& name, const std::string& reason) {
  fails.push_back("krv: " + name + ": " + reason);
}

Diagnostic Diagnostics::operator[](std::size_t i) const {
  const Item& item = items_[i];
  return {places_.origin(item.at), item.number, textOf(item)};
}

void Diagnostics::append(const Diagnostics& other, const std::function<bool(std::size_t)>& drop) {
  bool dropping = false;  // an error left out, and its notes
  for (std::size_t i = 0; i < other.items_.size(); ++i) {
    const Item& item = other.items_[i];
    if (item.number != 0) dropping = drop && drop(i);
    if (dropping) continue;
    add(places_.place(other.places_.origin(item.at)), item.number, other.texts_[item.text]);
  }
}

void Diagnostics::sortByLine() {
  // An error and the notes after it move together: the groups are sorted by
  // where they start, and only moved once. Errors mostly come in line order
  // already, so that case costs one look.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].number != 0 || i == 0) starts.push_back(i);
  auto before = [this](std::size_t a, std::size_t b) {
    return items_[a].at.line < items_[b].at.line;
  };
  if (std::is_sorted(starts.begin(), starts.end(), before)) return;
  std::vector<std::size_t> order = starts;
  std::stable_sort(order.begin(), order.end(), before);
  std::vector<std::size_t> ends(items_.size() + 1);
  for (std::size_t g = 0; g < starts.size(); ++g)
    ends[starts[g]] = g + 1 < starts.size() ? starts[g + 1] : items_.size();
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (std::size_t start : order)
    for (std::size_t i = start; i < ends[start]; ++i) sorted.push_back(items_[i]);
  items_ = std::move(sorted);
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
  for (std::size_t i = 0; i < diags.size(); ++i) out += formatDiagnostic(file, diags[i]) + "\n";
  return out;
}

void writeAll(std::FILE* out, const std::string& file, const Diagnostics& diags) {
  // In blocks: standard error writes every call at once.
  std::string block;
  auto put = [&](const std::string& line) {
    block += line;
    block += '\n';
    if (block.size() >= (1 << 16)) {
      std::fwrite(block.data(), 1, block.size(), out);
      block.clear();
    }
  };
  for (const std::string& f : diags.fails) put(f);
  for (std::size_t i = 0; i < diags.size(); ++i) put(formatDiagnostic(file, diags[i]));
  std::fwrite(block.data(), 1, block.size(), out);
}

}  // namespace krv
