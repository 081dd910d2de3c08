#include "sdk/HostCalls.h"
HostTableSet& hostTables() { static HostTableSet t; return t; }
