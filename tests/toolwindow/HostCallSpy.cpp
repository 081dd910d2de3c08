/*
 * Replaces the bound host tables with copies whose entries point at generated spy functions. Each
 * spy notes its name in g_calls and then calls the original through g_wrapped, the tables saved at
 * construction. This state is global because the spies are plain functions with no object to
 * reach, so two live spies would share it.
 */
#include "HostCallSpy.h"

#include <algorithm>

#include "plugin/host/HostServices.h"
#include "sdk/HostCalls.h"

namespace {

HostTableSet g_wrapped;
std::vector<std::string> g_calls;
std::vector<std::vector<HFTEntry>> g_entries(static_cast<int>(HostTable::Count));
std::vector<HFTRecord> g_records(static_cast<int>(HostTable::Count));

template <typename Proc>
Proc original(HostTable table, ASUns32 selector) {
    HFT hft = g_wrapped[table];
    if (hft == nullptr || selector >= hft->size || hft->entries[selector] == nullptr) {
        sdk::missingEntry(table, selector);
    }
    return reinterpret_cast<Proc>(hft->entries[selector]);
}

// The operation list is expanded twice: first into one spy function per operation, then into the
// kSpies rows that say where each spy belongs.
#define HOST_OP(table, name, ret, params, args)                        \
    ret spy##name params {                                             \
        g_calls.emplace_back(#name);                                   \
        return original<name##Proc>(HostTable::table, name##SEL) args; \
    }
#define HOST_TABLE_BEGIN(table)
#define HOST_TABLE_END(table)
#include "sdk/tables/AllTables.def"
#undef HOST_OP

// Every selector of every table, with its spy.
struct SpyEntry {
    HostTable table;
    ASUns32 selector;
    HFTEntry entry;
};
#define HOST_OP(table, name, ret, params, args) \
    {HostTable::table, name##SEL, reinterpret_cast<HFTEntry>(&spy##name)},
const SpyEntry kSpies[] = {
#include "sdk/tables/AllTables.def"
};
#undef HOST_OP
#undef HOST_TABLE_BEGIN
#undef HOST_TABLE_END

}  // namespace

HostCallSpy::HostCallSpy() {
    g_wrapped = hostServices().tables;
    g_calls.clear();
    for (int t = 0; t < static_cast<int>(HostTable::Count); ++t) {
        HFT hft = g_wrapped.tables[t];
        if (hft == nullptr) {
            continue;
        }
        // The entries are copied so that patching leaves the host's own table untouched; originals
        // are still found there.
        g_entries[t].assign(hft->entries, hft->entries + hft->size);
        g_records[t] = HFTRecord{hft->version, hft->size, g_entries[t].data()};
    }
    for (const SpyEntry& s : kSpies) {
        auto& entries = g_entries[static_cast<int>(s.table)];
        // Entries the host leaves null stay null, so an absent operation still looks absent to the
        // plug-in.
        if (s.selector < entries.size() && entries[s.selector] != nullptr) {
            entries[s.selector] = s.entry;
        }
    }
    for (int t = 0; t < static_cast<int>(HostTable::Count); ++t) {
        if (g_wrapped.tables[t] != nullptr) {
            // g_records and g_entries keep their size after startup, so these pointers stay valid
            // while bound.
            hostServices().tables.tables[t] = &g_records[t];
        }
    }
}

HostCallSpy::~HostCallSpy() {
    hostServices().tables = g_wrapped;
}

const std::vector<std::string>& HostCallSpy::calls() {
    return g_calls;
}

void HostCallSpy::clear() {
    g_calls.clear();
}

int HostCallSpy::count(std::string_view name) {
    return static_cast<int>(std::count(g_calls.begin(), g_calls.end(), name));
}
