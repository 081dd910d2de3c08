#include "viewer/pdf/ParsedObjects.h"

#include <algorithm>
#include <utility>

#include "viewer/pdf/MuContext.h"

namespace viewer::pdf {

namespace {

// Entries of the table walked per thing done, and the fewest things done between two walks.
constexpr std::uint64_t kEntriesPerDone = 64;
constexpr std::uint64_t kFewestDone = 16;

// Only objects read from the file go: one that MuPDF made while repairing the file, or whose
// stream it holds in memory, could not be read again.
bool droppable(fz_context* ctx, const pdf_xref_entry& entry) {
    const bool fromFile = (entry.type == 'n' && entry.ofs > 0) || entry.type == 'o';
    return entry.obj != nullptr && entry.stm_buf == nullptr && fromFile &&
           pdf_obj_refs(ctx, entry.obj) == 1;
}

// The entry of an object number as MuPDF looks it up (the first section that defines it),
// without the lookup's side effects: it grows the table for a number the file lacks.
pdf_xref_entry* definedEntry(pdf_document* doc, int num) {
    for (int x = doc->xref_base; x < doc->num_xref_sections; ++x) {
        const pdf_xref& section = doc->xref_sections[x];
        if (num >= section.num_objects) {
            continue;
        }
        for (pdf_xref_subsec* sub = section.subsec; sub != nullptr; sub = sub->next) {
            if (num >= sub->start && num - sub->start < sub->len &&
                sub->table[num - sub->start].type != 0) {
                return &sub->table[num - sub->start];
            }
        }
    }
    return nullptr;
}

}  // namespace

// The sections are walked as they lie: looking each number up would cost more than what it
// saves.
void ParsedObjects::drop(pdf_document* doc) {
    try {
        guarded([&](fz_context* ctx) {
            for (int x = 0; x < doc->num_xref_sections; ++x) {
                for (pdf_xref_subsec* sub = doc->xref_sections[x].subsec; sub != nullptr;
                     sub = sub->next) {
                    for (int e = 0; e < sub->len; ++e) {
                        pdf_xref_entry& entry = sub->table[e];
                        if (droppable(ctx, entry)) {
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

ParsedForUse::ParsedForUse(pdf_document* doc, int objectNumber) : doc_(doc) {
    if (doc == nullptr || objectNumber <= 0) {
        return;
    }
    const pdf_xref_entry* entry = definedEntry(doc, objectNumber);
    if (entry != nullptr && entry->obj == nullptr) {
        num_ = objectNumber;
        sections_ = doc->xref_sections;
        sectionCount_ = doc->num_xref_sections;
        repairs_ = doc->repair_attempted;
    }
}

ParsedForUse::ParsedForUse(pdf_document* doc, pdf_obj* ref)
    : ParsedForUse(doc, guardedValue<int>([&](fz_context* ctx) {
                       return pdf_is_indirect(ctx, ref) ? pdf_to_num(ctx, ref) : 0;
                   })) {}

void ParsedForUse::done() {
    const int num = std::exchange(num_, 0);
    if (num == 0 || doc_->xref_sections != sections_ || doc_->num_xref_sections != sectionCount_ ||
        doc_->repair_attempted != repairs_) {
        return;
    }
    pdf_xref_entry* entry = definedEntry(doc_, num);
    try {
        guarded([&](fz_context* ctx) {
            if (entry != nullptr && droppable(ctx, *entry)) {
                pdf_drop_obj(ctx, entry->obj);
                entry->obj = nullptr;
            }
        });
    } catch (const PdfError&) {
        // It stays parsed.
    }
}

}  // namespace viewer::pdf
