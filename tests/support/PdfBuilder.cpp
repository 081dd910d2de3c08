/*
 * Turns PDF syntax held in strings into objects of a MuPDF document and hands back "N 0 R"
 * strings, which callers splice into the syntax of later objects. Text goes through `parseObject`,
 * the result is added to the document, and only its number is kept, so a referenced object is
 * normally added before the one naming it. Images, forms and ICC profiles all end in `addStream`;
 * pages are appended to the page tree, and `save` writes the whole document. MuPDF work that can
 * fail runs inside `guarded`, with `fz_always` dropping what was acquired before an error is
 * passed on.
 */
#include "tests/support/PdfBuilder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "viewer/pdf/MuContext.h"

namespace testsupport {

namespace {

using viewer::pdf::guarded;
using viewer::pdf::muContext;

// The generation is written as 0, the one a newly created object has.
std::string reference(fz_context* ctx, pdf_obj* ref) {
    return std::to_string(pdf_to_num(ctx, ref)) + " 0 R";
}

// Parses one object in PDF syntax (references resolve in doc). The caller drops it.
pdf_obj* parseObject(pdf_document* doc, const std::string& syntax) {
    pdf_obj* obj = nullptr;
    guarded([&](fz_context* ctx) {
        // The memory stream reads straight from `syntax` without copying it, so it is dropped
        // before this function returns.
        fz_stream* stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(syntax.data()),
                                        syntax.size());
        pdf_lexbuf buf;
        pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
        fz_try(ctx) {
            obj = pdf_parse_stm_obj(ctx, doc, stm, &buf);
        }
        fz_always(ctx) {
            // The lexer buffer may have grown onto the heap for a long token, so it needs
            // finishing on success and on error alike.
            pdf_lexbuf_fin(ctx, &buf);
            fz_drop_stream(ctx, stm);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
    return obj;
}

// An image mask takes precedence over any colour space in the recipe. Plain JPX images get no
// /BitsPerComponent because the codestream carries its own depth.
std::string imageDictionary(const ImageSpec& s, const std::string& filterEntries) {
    std::ostringstream d;
    d << "<< /Type /XObject /Subtype /Image /Width " << s.width << " /Height " << s.height;
    if (s.imageMask) {
        d << " /ImageMask true";
    } else if (!s.colorSpace.empty()) {
        d << " /ColorSpace " << s.colorSpace;
    }
    if (s.encoding != Encoding::JPX || s.imageMask) {
        d << " /BitsPerComponent " << s.bitsPerComponent;
    }
    if (!s.decode.empty()) {
        d << " /Decode " << s.decode;
    }
    d << " " << filterEntries << " " << s.extraEntries << " >>";
    return d.str();
}

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again. `from` must not be empty: it would match everywhere and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::string inlineImage(const ImageSpec& s) {
    if (s.encoding == Encoding::JPX) {
        throw std::invalid_argument("inline images cannot be JPX");
    }
    EncodedData encoded = encodeSamples(s);
    // Only the filter names and the two outer keys are shortened: "/Filter /FlateDecode
    // /DecodeParms << /Predictor 15 ..." becomes "/F /Fl /DP << /Predictor 15 ...". Keys inside
    // the parameter dictionary have no short form and stay as they are.
    std::string filter = encoded.filterEntries;
    replaceAll(filter, "/Filter", "/F");
    replaceAll(filter, "/DecodeParms", "/DP");
    replaceAll(filter, "/FlateDecode", "/Fl");
    replaceAll(filter, "/LZWDecode", "/LZW");
    replaceAll(filter, "/RunLengthDecode", "/RL");
    replaceAll(filter, "/ASCIIHexDecode", "/AHx");
    replaceAll(filter, "/ASCII85Decode", "/A85");
    replaceAll(filter, "/DCTDecode", "/DCT");
    std::ostringstream c;
    c << "BI /W " << s.width << " /H " << s.height;
    if (s.imageMask) {
        c << " /IM true";
    } else {
        c << " /CS " << s.colorSpace << " /BPC " << s.bitsPerComponent;
    }
    if (!s.decode.empty()) {
        c << " /D " << s.decode;
    }
    // One space separates ID from the data, which follow as raw bytes, so the returned string may
    // contain zeros and must be handled by length.
    c << " " << filter << " " << s.extraEntries << " ID " << encoded.bytes << " EI";
    return c.str();
}

// Empty maps leave their section out, and the maps' ordering writes names sorted, whatever order
// the caller listed them in.
std::string resources(const std::map<std::string, std::string>& xobjects,
                      const std::map<std::string, std::string>& colorSpaces,
                      const std::string& extraEntries) {
    std::string out = "<<";
    auto section = [&](const char* key, const std::map<std::string, std::string>& entries) {
        if (entries.empty()) {
            return;
        }
        out += std::string(" /") + key + " <<";
        for (const auto& [name, value] : entries) {
            out += " /" + name + " " + value;
        }
        out += " >>";
    };
    section("XObject", xobjects);
    section("ColorSpace", colorSpaces);
    return out + " " + extraEntries + " >>";
}

PdfBuilder::PdfBuilder() : doc_(nullptr) {
    guarded([&](fz_context* ctx) { doc_ = pdf_create_document(ctx); });
}

// Dropping the document releases its objects, so reference strings mean nothing beyond the builder
// that returned them.
PdfBuilder::~PdfBuilder() {
    pdf_drop_document(muContext(), doc_);
}

// Two handles are involved: the parsed object, dropped once the document holds it, and the
// indirect reference that `pdf_add_object` returns. `obj` is then reused for the second, which is
// dropped after its number has been read.
std::string PdfBuilder::add(const std::string& syntax) {
    pdf_obj* obj = parseObject(doc_, syntax);
    std::string ref;
    guarded([&](fz_context* ctx) {
        // Set inside fz_try and read after it: volatile, so a longjmp cannot leave it stale.
        pdf_obj* volatile indirect = nullptr;
        fz_try(ctx) {
            indirect = pdf_add_object(ctx, doc_, obj);
        }
        fz_always(ctx) {
            pdf_drop_obj(ctx, obj);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
        obj = indirect;
    });
    ref = reference(muContext(), obj);
    pdf_drop_obj(muContext(), obj);
    return ref;
}

std::string PdfBuilder::addStream(const std::string& dict, const std::string& data) {
    pdf_obj* obj = parseObject(doc_, dict);
    pdf_obj* indirect = nullptr;
    guarded([&](fz_context* ctx) {
        fz_buffer* buffer = fz_new_buffer_from_copied_data(
            ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        fz_try(ctx) {
            // The final 1 says the data are already encoded, so MuPDF keeps the dictionary's
            // /Filter and /DecodeParms. It also fills in /Length, which is why the dictionaries
            // built here have none.
            indirect = pdf_add_stream(ctx, doc_, buffer, obj, 1);
        }
        fz_always(ctx) {
            fz_drop_buffer(ctx, buffer);
            pdf_drop_obj(ctx, obj);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
    std::string ref = reference(muContext(), indirect);
    pdf_drop_obj(muContext(), indirect);
    return ref;
}

std::string PdfBuilder::addIccProfile(int n, const std::string& alternate) {
    std::string dict = "<< /N " + std::to_string(n);
    if (!alternate.empty()) {
        dict += " /Alternate " + alternate;
    }
    return addStream(dict + " >>", "placeholder profile");
}

// Dictionary and data come from the same recipe, so the filter entries always describe the bytes
// beside them.
std::string PdfBuilder::addImage(const ImageSpec& recipe) {
    EncodedData encoded = encodeSamples(recipe);
    return addStream(imageDictionary(recipe, encoded.filterEntries), encoded.bytes);
}

std::string PdfBuilder::addForm(const std::string& content, const std::string& resourceDict,
                                const std::string& bbox, const std::string& extraEntries) {
    return addStream("<< /Type /XObject /Subtype /Form /BBox " + bbox + " /Resources " +
                         resourceDict + " " + extraEntries + " >>",
                     content);
}

int PdfBuilder::addPage(const std::string& content, const std::string& resourceDict, int rotate,
                        double width, double height) {
    pdf_obj* res = parseObject(doc_, resourceDict);
    guarded([&](fz_context* ctx) {
        fz_buffer* buffer = fz_new_buffer_from_copied_data(
            ctx, reinterpret_cast<const unsigned char*>(content.data()), content.size());
        pdf_obj* page = nullptr;
        // Keeps `page` valid if an error jumps out of the try block after it was assigned; the
        // drop below relies on its value.
        fz_var(page);
        fz_try(ctx) {
            page = pdf_add_page(
                ctx, doc_,
                fz_make_rect(0, 0, static_cast<float>(width), static_cast<float>(height)), rotate,
                res, buffer);
            // `pdf_add_page` only creates the page object. Inserting it links it into the page
            // tree, and -1 means at the end.
            pdf_insert_page(ctx, doc_, -1, page);
        }
        fz_always(ctx) {
            pdf_drop_obj(ctx, page);
            fz_drop_buffer(ctx, buffer);
            pdf_drop_obj(ctx, res);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
    // Reached only if the insertion succeeded, so a failed page uses up no index. The first page
    // gets 0, and `addPageObject` shares the counter.
    return pages_++;
}

int PdfBuilder::addPageObject(const std::string& pageDict) {
    pdf_obj* dict = parseObject(doc_, pageDict);
    guarded([&](fz_context* ctx) {
        pdf_obj* page = nullptr;
        fz_var(page);
        fz_try(ctx) {
            // Overwrites any /Type the caller gave; /Parent is set when the page is inserted.
            pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Page));
            page = pdf_add_object(ctx, doc_, dict);
            pdf_insert_page(ctx, doc_, -1, page);
        }
        fz_always(ctx) {
            pdf_drop_obj(ctx, page);
            pdf_drop_obj(ctx, dict);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
    return pages_++;
}

void PdfBuilder::save(const std::filesystem::path& path) {
    const std::string file = path.string();
    guarded([&](fz_context* ctx) {
        pdf_write_options options = pdf_default_write_options;
        pdf_save_document(ctx, doc_, file.c_str(), &options);
    });
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlenta-test-XXXXXX").string();
    // `mkdtemp` replaces the six X characters in place, so `pattern` holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the program.
    std::filesystem::remove_all(path_, ignored);
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream data;
    // An empty file sets the fail bit on `data`, not on `in`, and still yields an empty string.
    data << in.rdbuf();
    return data.str();
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace testsupport
