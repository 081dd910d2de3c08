// Function tables (HFTs). The host serves each table by name and version; a table is an array
// of entries numbered by selector, each entry a host procedure or null. The entries, their
// numbering and their signatures are listed once, in sdk/tables/*.def; this header turns the
// lists into selector enumerations and procedure types.
#pragma once

#include "sdk/CoreTypes.h"
#include "sdk/ImageAttrs.h"
#include "sdk/ProgressMonitor.h"

using HFTEntry = void (*)();

struct HFTRecord {
    ASUns32 version;          // the version the table was served at
    ASUns32 size;             // number of entries, selector 0 included
    const HFTEntry* entries;  // entries[selector]; entries[0] is unused
};
using HFT = const HFTRecord*;

// Version of the tables a 4.0 host serves.
constexpr ASUns32 kHFTVersion4 = 0x00040000;
constexpr ASUns32 kHFTVersion2 = 0x00020000;

// Selector enumerations and procedure types, one set per table. Selectors count from 1 in the
// order of the list, so adding an entry at the end of a list keeps every other number.
// clang-format off
#define HOST_OP(table, name, ret, params, args) name##SEL,
#define HOST_TABLE_BEGIN(table) enum table##Selector : ASUns32 { table##SelectorFirst = 0,
#define HOST_TABLE_END(table) table##SelectorCount };
// clang-format on
#include "sdk/tables/AllTables.def"
#undef HOST_TABLE_BEGIN
#undef HOST_TABLE_END
#undef HOST_OP

#define HOST_OP(table, name, ret, params, args) using name##Proc = ret(*) params;
#define HOST_TABLE_BEGIN(table)
#define HOST_TABLE_END(table)
#include "sdk/tables/AllTables.def"
#undef HOST_TABLE_BEGIN
#undef HOST_TABLE_END
#undef HOST_OP

// The tables a plug-in can hold. The host's Core table comes in the setup data; the others are
// asked for by name (the names below).
enum class HostTable : int {
    Core,
    AcroSupport,
    Cos,
    PDModel,
    PDFEditWrite,
    PDFEditRead,
    PDSysFont,
    PagePDEContent,
    AcroView,
    Win,
    Count
};

struct HostTableSet {
    HFT tables[static_cast<int>(HostTable::Count)] = {};
    HFT& operator[](HostTable t) { return tables[static_cast<int>(t)]; }
    HFT operator[](HostTable t) const { return tables[static_cast<int>(t)]; }
};

// Registered table names.
constexpr const char kCoreHFTName[] = "Core";
constexpr const char kAcroSupportHFTName[] = "AcroSupport";
constexpr const char kCosHFTName[] = "Cos";
constexpr const char kPDModelHFTName[] = "PDModel";
constexpr const char kPDFEditWriteHFTName[] = "PDFEditWrite";
constexpr const char kPDFEditReadHFTName[] = "PDFEditRead";
constexpr const char kPDSysFontHFTName[] = "PDSysFont";
constexpr const char kPagePDEContentHFTName[] = "PagePDEContent";
constexpr const char kAcroViewHFTName[] = "AcroView";
constexpr const char kWinHFTName[] = "Win";

constexpr const char* hostTableName(HostTable t) {
    constexpr const char* names[] = {kCoreHFTName,      kAcroSupportHFTName,    kCosHFTName,
                                     kPDModelHFTName,   kPDFEditWriteHFTName,   kPDFEditReadHFTName,
                                     kPDSysFontHFTName, kPagePDEContentHFTName, kAcroViewHFTName,
                                     kWinHFTName};
    return names[static_cast<int>(t)];
}
