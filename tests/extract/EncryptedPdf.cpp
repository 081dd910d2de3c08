/*
 * Opens a PDF with MuPDF and saves it again under AES-256, turning a MuPDF error into a C++
 * exception once the document and context have been released.
 */
#include "tests/extract/EncryptedPdf.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstring>
#include <stdexcept>

namespace extracttest {

void writeEncrypted(const std::filesystem::path& from, const std::filesystem::path& to,
                    const std::string& userPassword) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        throw std::runtime_error("no MuPDF context");
    }
    // MuPDF errors leave the try block by longjmp, so without volatile the value assigned there
    // could be lost before it is dropped below.
    pdf_document* volatile doc = nullptr;
    bool failed = false;
    fz_try(ctx) {
        doc = pdf_open_document(ctx, from.c_str());
        pdf_write_options options = pdf_default_write_options;
        options.do_encrypt = PDF_ENCRYPT_AES_256;
        options.permissions = -1;
        std::strncpy(options.upwd_utf8, userPassword.c_str(), sizeof options.upwd_utf8 - 1);
        std::strncpy(options.opwd_utf8, "owner-only", sizeof options.opwd_utf8 - 1);
        pdf_save_document(ctx, doc, to.c_str(), &options);
    }
    fz_always(ctx) {
        pdf_drop_document(ctx, doc);
    }
    fz_catch(ctx) {
        failed = true;
    }
    fz_drop_context(ctx);
    // Thrown only after the context is dropped; throwing inside fz_catch would leak it.
    if (failed) {
        throw std::runtime_error("cannot write the encrypted copy " + to.string());
    }
}

}  // namespace extracttest
