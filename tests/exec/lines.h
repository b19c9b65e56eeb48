// Fixed-column calculation lines for the tests, written by column name.
#pragma once

#include <string>

#include "recfile/columns.h"

namespace krv::exec {

// One calculation line; `conds` is columns 9-17 as written ("N11 12").
inline std::string calc(const std::string& op, const std::string& f2 = "",
                        const std::string& res = "", const std::string& f1 = "",
                        const std::string& len = "", const std::string& dec = "",
                        const std::string& h = "", const std::string& hi = "",
                        const std::string& lo = "", const std::string& eq = "",
                        const std::string& level = "", const std::string& conds = "") {
  Columns<80> c;
  c.put(6, 'C');
  c.set(7, 8, level);
  c.set(9, 17, conds);
  c.set(18, 27, f1);
  c.set(28, 32, op);
  c.set(33, 42, f2);
  c.set(43, 48, res);
  std::string l = std::string(3 - std::min<size_t>(3, len.size()), ' ') + len;
  c.set(49, 51, l);
  c.set(52, 52, dec);
  c.set(53, 53, h);
  c.set(54, 55, hi);
  c.set(56, 57, lo);
  c.set(58, 59, eq);
  return std::string(c.trimmed());
}

// A conditioning line with no operation: control level or AN/OR, then up
// to three entries such as "11" or "N12".
inline std::string cond(const std::string& level, const std::string& a, const std::string& b = "",
                        const std::string& c = "") {
  Columns<80> line;
  line.put(6, 'C');
  line.set(7, 8, level);
  int col = 9;
  for (const std::string* e : {&a, &b, &c}) {
    if (!e->empty()) line.set(e->size() == 3 ? col : col + 1, col + 2, *e);
    col += 3;
  }
  return std::string(line.trimmed());
}

}  // namespace krv::exec
