// Describes a colour space from its PDF objects: the family as the file names it (ICCBased,
// CalRGB and Separation stay what they are), the component count and, for Indexed spaces, the
// base and the colour table. Names are resolved through the /ColorSpace resources.
#pragma once

#include "viewer/pdf/MuContext.h"
#include "viewer/pdf/PageContent.h"

namespace viewer::pdf {

// Full family name for a colour-space name, expanding the inline-image abbreviations
// (G, RGB, CMYK, I); other names are returned as they are.
std::string expandColorSpaceName(const std::string& name);

// space: a name or an array (as found under /ColorSpace or /CS); resources: the dictionary
// named colour spaces are looked up in (may be null). Malformed spaces are described as far as
// they can be: an unknown family keeps its name and gets 0 components; an unresolvable name
// gives an empty family. Throws PdfError, saying what is wrong, for a space (or the base or
// alternate of one) claiming more than the 32 components PDF allows.
ColorSpaceDesc describeColorSpace(pdf_obj* space, pdf_obj* resources);

}  // namespace viewer::pdf
