// Guarded, borrowing accessors for PDF objects: each wraps one MuPDF call so that the C++ code
// reading dictionaries (colour spaces, image attributes) never runs inside fz_try. Returned
// pdf_obj pointers are borrowed from their parent and live as long as it does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/pdf/MuContext.h"

namespace viewer::pdf::objects {

pdf_obj* get(pdf_obj* dict, const char* key);
// The entry under key, or else under its abbreviation (inline image dictionaries).
pdf_obj* get(pdf_obj* dict, const char* key, const char* abbreviation);

// The object an indirect reference names (parsed now if it is not yet), or obj itself;
// borrowed from the document's table.
pdf_obj* resolved(pdf_obj* obj);

bool isName(pdf_obj* obj);
bool isArray(pdf_obj* obj);
bool isDict(pdf_obj* obj);
bool isStream(pdf_obj* obj);
bool isString(pdf_obj* obj);
bool isNumber(pdf_obj* obj);

// The name without its slash, or nothing when obj is not a name.
std::optional<std::string> name(pdf_obj* obj);
int arrayLength(pdf_obj* obj);
pdf_obj* arrayItem(pdf_obj* array, int index);
double real(pdf_obj* obj);
int integer(pdf_obj* obj);
bool boolean(pdf_obj* obj);
int objectNumber(pdf_obj* obj);
std::vector<std::uint8_t> stringBytes(pdf_obj* obj);
// The first decoded bytes of a stream object, at most maxBytes of them; the rest is never
// decoded. Data that stop decoding give what decoded before; a stream that cannot be opened
// throws PdfError.
std::vector<std::uint8_t> streamPrefix(pdf_obj* stream, std::size_t maxBytes);

}  // namespace viewer::pdf::objects
