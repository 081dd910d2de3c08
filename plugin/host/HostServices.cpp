#include "plugin/host/HostServices.h"

#include "sdk/HostCalls.h"

HostServices& hostServices() {
    static HostServices services;
    return services;
}

HostTableSet& hostTables() {
    return hostServices().tables;
}

bool acquireHostTables() {
    // The order in which they are asked for; 4.0 is both the version asked for and the lowest
    // accepted.
    constexpr HostTable wanted[] = {
        HostTable::AcroSupport,    HostTable::Cos,         HostTable::PDModel,
        HostTable::PDFEditWrite,   HostTable::PDFEditRead, HostTable::PDSysFont,
        HostTable::PagePDEContent, HostTable::AcroView,    HostTable::Win};
    HostServices& host = hostServices();
    for (HostTable t : wanted) {
        HFT table = ASExtensionMgrGetHFT(ASAtomFromString(hostTableName(t)), kHFTVersion4);
        if (table == nullptr) {
            return false;
        }
        host.tables[t] = table;
        host.versions[static_cast<int>(t)] = kHFTVersion4;
    }
    return true;
}
