#include "viewer/pdf/ParsedObjects.h"

#include <algorithm>

#include "viewer/pdf/MuContext.h"

namespace viewer::pdf {

namespace {

// Entries of the table walked per thing done, and the fewest things done between two walks.
constexpr std::uint64_t kEntriesPerDone = 64;
constexpr std::uint64_t kFewestDone = 16;

}  // namespace

// Only objects read from the file go: one that MuPDF made while repairing the file, or whose
// stream it holds in memory, could not be read again. The sections are walked as they lie:
// looking each number up would cost more than what it saves.
void ParsedObjects::drop(pdf_document* doc) {
    try {
        guarded([&](fz_context* ctx) {
            for (int x = 0; x < doc->num_xref_sections; ++x) {
                for (pdf_xref_subsec* sub = doc->xref_sections[x].subsec; sub != nullptr;
                     sub = sub->next) {
                    for (int e = 0; e < sub->len; ++e) {
                        pdf_xref_entry& entry = sub->table[e];
                        const bool fromFile =
                            (entry.type == 'n' && entry.ofs > 0) || entry.type == 'o';
                        if (entry.obj != nullptr && entry.stm_buf == nullptr && fromFile &&
                            pdf_obj_refs(ctx, entry.obj) == 1) {
                            pdf_drop_obj(ctx, entry.obj);
                            entry.obj = nullptr;
                        }
                    }
                }
            }
        });
    } catch (const PdfError&) {
        // Nothing is lost: what is not dropped stays parsed.
    }
}

void ParsedObjects::done(pdf_document* doc) {
    ++doneSinceDrop_;
    int entries = 0;
    try {
        entries = guardedValue<int>([&](fz_context* ctx) { return pdf_xref_len(ctx, doc); });
    } catch (const PdfError&) {
        return;
    }
    const std::uint64_t due =
        std::max(kFewestDone, static_cast<std::uint64_t>(std::max(entries, 0)) / kEntriesPerDone);
    if (doneSinceDrop_ >= due) {
        doneSinceDrop_ = 0;
        drop(doc);
    }
}

}  // namespace viewer::pdf
