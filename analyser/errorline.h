// The error line that both passes write after a line in error: a line the
// RPG II compiler rejects at that place, naming the error with its phase
// digit and the number of the record it belongs to.
//
//   C (calculations)  1-5 "K R V", 6 C, 7-8 control level,
//                     28-32 MOVE, 33-43 'ERR# pnn'#, 44-47 the record number
//   I (input field)   1-5 "K R V", 6 I, 44-47 #pnn, 48-51 9999,
//                     52 #, 53-56 the record number
//   O (output field)  1-5 "K R V", 6 O, 32 #, 33-36 the record number,
//                     40-43 9999, 45-54 'ERR# pnn'
//
// p is the phase digit (1 krvscan, 2 krvlogic), nn the error number.
#pragma once

#include <string_view>

#include "recfile/columns.h"

namespace krv::analyser {

using ErrorLine = Columns<80>;

// `variant` is 'I' or 'O' after an input or output line, else the C line;
// `recordNumber` is the four characters that number the record.
ErrorLine errorLine(char variant, int phase, int errorNumber, std::string_view recordNumber,
                    std::string_view controlLevel);

}  // namespace krv::analyser
