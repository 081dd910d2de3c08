// The host's implementation of every table entry, one function per operation with the
// signature of its entry. They live in namespace hostops, one source file per table.
#pragma once

#include "sdk/Tables.h"

namespace viewer::hostops {

#define HOST_OP(table, name, ret, params, args) ret name params;
#define HOST_TABLE_BEGIN(table)
#define HOST_TABLE_END(table)
#include "sdk/tables/AllTables.def"
#undef HOST_TABLE_BEGIN
#undef HOST_TABLE_END
#undef HOST_OP

}  // namespace viewer::hostops
