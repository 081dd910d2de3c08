// The typed calling layer: every host operation as an ordinary function, so that plug-in code
// reads PDEContentGetElem(content, i). Each call looks its entry up in the table set that the
// client binds with hostTables(), and raises ASException when the host does not fill the entry.
#pragma once

#include <string>

#include "sdk/HostException.h"
#include "sdk/Tables.h"

// Defined by the client of this layer (the plug-in, or a test standing in for it): the tables
// it acquired from the host.
HostTableSet& hostTables();

namespace sdk {

[[noreturn]] inline void missingEntry(HostTable table, ASUns32 selector) {
    throw ASException(kASErrNoSuchEntry, std::string("host table ") + hostTableName(table) +
                                             " has no entry " + std::to_string(selector));
}

template <typename Proc>
inline Proc entry(HostTable table, ASUns32 selector) {
    HFT hft = hostTables()[table];
    if (hft == nullptr || selector >= hft->size || hft->entries[selector] == nullptr) {
        missingEntry(table, selector);
    }
    return reinterpret_cast<Proc>(hft->entries[selector]);
}

}  // namespace sdk

#define HOST_OP(table, name, ret, params, args)                          \
    inline ret name params {                                             \
        return sdk::entry<name##Proc>(HostTable::table, name##SEL) args; \
    }
#define HOST_TABLE_BEGIN(table)
#define HOST_TABLE_END(table)
#include "sdk/tables/AllTables.def"
#undef HOST_TABLE_BEGIN
#undef HOST_TABLE_END
#undef HOST_OP

namespace sdk {

// ASCallbackCreate with the procedure's own type.
template <typename F>
inline ASCallback makeCallback(ExtensionID extension, F* proc) {
    return ASCallbackCreate(extension, reinterpret_cast<ASProc>(proc));
}

}  // namespace sdk
