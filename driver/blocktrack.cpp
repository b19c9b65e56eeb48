#include "driver/blocktrack.h"

#include <string>

namespace krv::driver {

namespace {

std::string kindName(const Columns<2>& prefix) {
  std::string_view p = prefix.text();
  if (p == "#I") return "IF";
  if (p == "#C") return "SELECT";
  if (p == "#L") return "LOOP";
  if (p == "#D") return "DO";
  return "block";
}

}  // namespace

void BlockTracker::noteOpened(const logic::LogicPass& p, const std::function<Origin()>& at) {
  int level = p.blocks.level;
  for (int lv = 2; lv <= level; ++lv) {
    const logic::BlockEntry& e = p.blocks.blockStack[static_cast<std::size_t>(lv)];
    OpenBlock& o = open_[static_cast<std::size_t>(lv)];
    if (lv > level_ || o.prefix.text() != e.prefix.text() || o.labelBase != e.labelBase)
      o = {at(), e.prefix, e.labelBase};
  }
  level_ = level;
}

void BlockTracker::addNotes(int number, Diagnostics& d) const {
  if (level_ < 2) return;
  switch (number) {
    case 10:  // still open at the table section or at the end
    case 64:  // BEGSR or ENDSR inside a block
      for (int lv = level_; lv >= 2; --lv) {
        const OpenBlock& o = open_[static_cast<std::size_t>(lv)];
        d.note(o.at, "the " + kindName(o.prefix) + " block opened here is not closed");
      }
      break;
    case 11:  // no CASE after SELECT
    case 15:  // ELSEIF, ELSE, ENDIF
    case 17:  // ELSE after ELSE
    case 19:  // CASE, ENDSEL
    case 24:  // ENDSEL without CASE
    case 32:  // EXITIF, ENDLOOP
    case 34:  // LOOP without exit
    case 35:  // ENDDO
    case 40:  // DO without clause or exit
    case 53:  // the statement belongs to another kind of block
    case 57: {
      const OpenBlock& o = open_[static_cast<std::size_t>(level_)];
      d.note(o.at, "the innermost open block is the " + kindName(o.prefix) + " opened here");
      break;
    }
    default:
      break;
  }
}

}  // namespace krv::driver
