/*
 * Holds the one Settings record, built with its defaults on first use.
 */
#include "plugin/settings/Settings.h"

Settings& settings() {
    static Settings s;
    return s;
}
