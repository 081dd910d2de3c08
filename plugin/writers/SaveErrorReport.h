// The alert that tells the user a file could not be written.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/writers/SaveTypes.h"

// The text for a writer's result: the file-error cause, or why the image was refused.
std::string saveErrorText(std::uint8_t cause);

// Nothing for kSaveWritten; otherwise a modal host alert naming the error.
void reportSaveError(SaveResult result);
