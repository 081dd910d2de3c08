/*
 * Keeps causes 1 to 14 and turns the rest, 0 included, into 15.
 */
#include "plugin/writers/SaveTypes.h"

SaveResult saveResultFromCause(int cause) {
    if (cause >= 1 && cause <= 14) {
        return static_cast<SaveResult>(cause);
    }
    return kSaveOtherFileError;
}
