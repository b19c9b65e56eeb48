// The columns helper is header-only; this unit checks that it stands alone.
#include "recfile/columns.h"
