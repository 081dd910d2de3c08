/*
 * Reads PDF objects through MuPDF and turns the results into plain C++ values. Results are carried
 * out of the guarded lambdas in simple variables, and strings and vectors are built outside them,
 * because a MuPDF error leaves by longjmp and would skip their destructors. Names and string bytes
 * are copied, so they stay valid after the object is dropped.
 */
#include "viewer/pdf/PdfObjects.h"

#include <memory>

namespace viewer::pdf::objects {

pdf_obj* get(pdf_obj* dict, const char* key) {
    return guardedValue<pdf_obj*>([&](fz_context* ctx) { return pdf_dict_gets(ctx, dict, key); });
}

// The full key wins when both are present: for Width and W, W is looked up only if Width is
// missing.
pdf_obj* get(pdf_obj* dict, const char* key, const char* abbreviation) {
    return guardedValue<pdf_obj*>([&](fz_context* ctx) {
        pdf_obj* value = pdf_dict_gets(ctx, dict, key);
        return value != nullptr ? value : pdf_dict_gets(ctx, dict, abbreviation);
    });
}

// Follows references to the end: if 5 0 R leads to 6 0 R and that to a dictionary, the dictionary
// is returned.
pdf_obj* resolved(pdf_obj* obj) {
    return guardedValue<pdf_obj*>(
        [&](fz_context* ctx) { return pdf_resolve_indirect_chain(ctx, obj); });
}

// Like the other type tests here, this looks through an indirect reference and answers false for
// null, so the result of get() can be passed straight in even when the entry is missing.
bool isName(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_is_name(ctx, obj); }) != 0;
}

bool isArray(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_is_array(ctx, obj); }) != 0;
}

bool isDict(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_is_dict(ctx, obj); }) != 0;
}

bool isStream(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_is_stream(ctx, obj); }) != 0;
}

bool isString(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_is_string(ctx, obj); }) != 0;
}

bool isNumber(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_is_number(ctx, obj); }) != 0;
}

// An empty name gives an empty string, which callers can tell from the nullopt of an object that
// is no name.
std::optional<std::string> name(pdf_obj* obj) {
    bool isName = false;
    const char* text = nullptr;
    guarded([&](fz_context* ctx) {
        isName = pdf_is_name(ctx, obj) != 0;
        text = isName ? pdf_to_name(ctx, obj) : nullptr;
    });
    if (!isName) {
        return std::nullopt;
    }
    return std::string(text != nullptr ? text : "");
}

// Gives 0 for anything but an array, so a loop over the items simply does not run.
int arrayLength(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_array_len(ctx, obj); });
}

pdf_obj* arrayItem(pdf_obj* array, int index) {
    return guardedValue<pdf_obj*>(
        [&](fz_context* ctx) { return pdf_array_get(ctx, array, index); });
}

double real(pdf_obj* obj) {
    return guardedValue<float>([&](fz_context* ctx) { return pdf_to_real(ctx, obj); });
}

int integer(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_to_int(ctx, obj); });
}

bool boolean(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_to_bool(ctx, obj); }) != 0;
}

// Gives 0 for a direct object, which has no number; walkPageTree relies on this to leave such
// nodes out of its cycle check.
int objectNumber(pdf_obj* obj) {
    return guardedValue<int>([&](fz_context* ctx) { return pdf_to_num(ctx, obj); });
}

// The length comes from MuPDF and not from a terminator, so zero bytes inside a string are kept:
// <410042> gives three bytes.
std::vector<std::uint8_t> stringBytes(pdf_obj* obj) {
    const char* data = nullptr;
    size_t size = 0;
    guarded([&](fz_context* ctx) { data = pdf_to_string(ctx, obj, &size); });
    if (data == nullptr) {
        return {};
    }
    return std::vector<std::uint8_t>(data, data + size);
}

std::vector<std::uint8_t> streamPrefix(pdf_obj* stream, std::size_t maxBytes) {
    fz_stream* decoded = nullptr;
    // Stands outside the try below, so a failure to open reaches the caller, while a failure
    // during reading does not.
    guarded([&](fz_context* ctx) { decoded = pdf_open_stream(ctx, stream); });
    // Takes the stream over before the buffer is allocated, so it is dropped even if that
    // allocation throws.
    std::unique_ptr<fz_stream, void (*)(fz_stream*)> owner(
        decoded, [](fz_stream* s) { fz_drop_stream(muContext(), s); });
    std::vector<std::uint8_t> bytes(maxBytes);
    std::uint8_t* const data = bytes.data();
    std::size_t got = 0;  // lives outside the guarded frame, so it survives a longjmp
    try {
        guarded([&](fz_context* ctx) {
            while (got < maxBytes) {
                // Asks only for what is still wanted: with 600 of 1000 bytes read, the next call
                // writes at most 400 from offset 600.
                std::size_t n = fz_read(ctx, decoded, data + got, maxBytes - got);
                if (n == 0) {
                    break;
                }
                got += n;
            }
        });
    } catch (const PdfError&) {
        // damaged data: what decoded before the damage stands
    }
    // Cuts off the unfilled tail, so a short or damaged stream does not appear padded with zeros.
    bytes.resize(got);
    return bytes;
}

}  // namespace viewer::pdf::objects
