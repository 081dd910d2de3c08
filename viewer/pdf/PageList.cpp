#include "viewer/pdf/PageList.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "viewer/pdf/ParsedObjects.h"
#include "viewer/pdf/PdfObjects.h"

namespace viewer::pdf {

namespace {

namespace obj = objects;

PdfObjectRef keep(pdf_obj* object) {
    return PdfObjectRef(pdf_keep_obj(muContext(), object));
}

struct TreeWalk {
    std::vector<PdfObjectRef> pages;
    bool sound = true;  // every node reached was a page or a node with kids, no cycle
};

// The leaves of the page tree, depth first in /Kids order, as MuPDF numbers them when the tree
// is sound. Nodes are held by references of our own: resolving a damaged object may make
// MuPDF repair the file and replace the objects it had loaded.
TreeWalk walkPageTree(pdf_document* doc) {
    TreeWalk walk;
    pdf_obj* root = nullptr;
    try {
        root = guardedValue<pdf_obj*>([&](fz_context* ctx) {
            return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
        });
    } catch (const PdfError&) {
        root = nullptr;
    }
    if (root == nullptr) {
        walk.sound = false;
        return walk;
    }
    std::vector<PdfObjectRef> pending;  // the next node to visit last
    pending.push_back(keep(root));
    std::unordered_set<int> expanded;  // intermediate nodes, by object number: a cycle ends
    ParsedObjects parsed;  // nodes are held by reference only: what they parsed to may go
    while (!pending.empty()) {
        parsed.done(doc);
        PdfObjectRef node = std::move(pending.back());
        pending.pop_back();
        try {
            if (!obj::isDict(node.get())) {
                walk.sound = false;  // a kid that is missing or not a dictionary
                continue;
            }
            std::optional<std::string> type = obj::name(obj::get(node.get(), "Type"));
            pdf_obj* kids = obj::get(node.get(), "Kids");
            const bool hasKids = obj::isArray(kids);
            if (type == "Page" || (!type && !hasKids)) {
                walk.pages.push_back(std::move(node));
                continue;
            }
            if ((type && type != "Pages") || !hasKids) {
                walk.sound = false;  // some other object hung in the tree
                continue;
            }
            const int number = obj::objectNumber(node.get());
            if (number > 0 && !expanded.insert(number).second) {
                walk.sound = false;
                continue;
            }
            for (int i = obj::arrayLength(kids) - 1; i >= 0; --i) {
                pending.push_back(keep(obj::arrayItem(kids, i)));
            }
        } catch (const PdfError&) {
            walk.sound = false;
        }
    }
    return walk;
}

// Every object of the file that is a /Type /Page dictionary, in object order.
std::vector<PdfObjectRef> scanPageObjects(pdf_document* doc) {
    std::vector<PdfObjectRef> pages;
    int count = 0;
    try {
        count = guardedValue<int>([&](fz_context* ctx) { return pdf_xref_len(ctx, doc); });
    } catch (const PdfError&) {
        return pages;
    }
    ParsedObjects parsed;  // pages are held by reference only: what they parsed to may go
    for (int num = 1; num < count; ++num) {
        parsed.done(doc);
        pdf_obj* ref = nullptr;
        int isPage = 0;
        try {
            guarded([&](fz_context* ctx) {
                pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
                if (entry->type != 'n' && entry->type != 'o') {
                    return;  // free or never written: nothing to read
                }
                ref = pdf_new_indirect(ctx, doc, num, 0);
                pdf_obj* object = pdf_resolve_indirect_chain(ctx, ref);
                isPage =
                    pdf_is_dict(ctx, object) &&
                    pdf_name_eq(ctx, pdf_dict_get(ctx, object, PDF_NAME(Type)), PDF_NAME(Page));
            });
        } catch (const PdfError&) {
            isPage = 0;  // an object that cannot be read is no page
        }
        PdfObjectRef owned(ref);
        if (isPage) {
            pages.push_back(std::move(owned));
        }
    }
    return pages;
}

}  // namespace

std::vector<PdfObjectRef> readPageObjects(pdf_document* doc) {
    TreeWalk walk = walkPageTree(doc);
    int claimed = -1;
    try {
        claimed = guardedValue<int>([&](fz_context* ctx) { return pdf_count_pages(ctx, doc); });
    } catch (const PdfError&) {
        claimed = -1;  // a negative or unreadable /Count
    }
    if (walk.sound && claimed > 0 && static_cast<std::size_t>(claimed) == walk.pages.size()) {
        return std::move(walk.pages);
    }
    // The tree does not account for its pages: whichever finds more of them wins; on a tie
    // the tree's order stands.
    std::vector<PdfObjectRef> scanned = scanPageObjects(doc);
    return scanned.size() > walk.pages.size() ? std::move(scanned) : std::move(walk.pages);
}

}  // namespace viewer::pdf
