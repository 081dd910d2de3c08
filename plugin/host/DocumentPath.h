// The device-independent ("/"-separated) path of a document's file.
#pragma once

#include <string>

#include "sdk/CoreTypes.h"

std::string documentPath(PDDoc doc);
