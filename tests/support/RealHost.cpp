/*
 * Starts the host in process, binds its function tables into the shared hostServices() record and
 * opens one PDF. Pages are acquired under the extension ID kept in that record and noted in
 * acquired_, so teardown has to release them before it resets the record and stops the host.
 */
#include "tests/support/RealHost.h"

#include "plugin/host/HostServices.h"
#include "sdk/HostCalls.h"

namespace testsupport {

namespace {

void collect(PDEContent content, std::vector<PDEElement>& out) {
    for (ASInt32 i = 0, n = PDEContentGetNumElems(content); i < n; ++i) {
        PDEElement e = PDEContentGetElem(content, i);
        ASInt32 type = PDEObjectGetType(e);
        if (type == kPDEImage) {
            out.push_back(e);
        } else if (type == kPDEContainer) {
            // Descending at the container's own place keeps nested images in drawing order.
            collect(PDEContainerGetContent(e), out);
        }
    }
}

}  // namespace

viewer::HostConfig RealHost::quietConfig() {
    viewer::HostConfig c;
    c.echoAlerts = false;
    return c;
}

RealHost::RealHost(const std::string& pdfPath, viewer::HostConfig config) {
    viewer::HostApp& app = viewer::HostApp::start(config);
    HostServices& services = hostServices();
    services = HostServices{};
    services.extensionID = app.newExtension("test");
    services.tables[HostTable::Core] = app.coreTable();
    // Core is bound directly above; the other tables are looked up by the atom of their name.
    for (int t = 1; t < static_cast<int>(HostTable::Count); ++t) {
        auto table = static_cast<HostTable>(t);
        services.tables[table] = app.table(app.atoms().intern(hostTableName(table)), kHFTVersion4);
    }
    avDoc_ = app.openDocument(pdfPath);
}

RealHost::~RealHost() {
    for (Page& p : acquired_) {
        releasePage(p);
    }
    hostServices() = HostServices{};
    viewer::HostApp::shutdown();
}

PDDoc RealHost::doc() const {
    return AVDocGetPDDoc(avDoc_);
}

RealHost::Page RealHost::acquirePage(int pageIndex) {
    Page p;
    p.page = PDDocAcquirePage(doc(), pageIndex);
    p.content = PDPageAcquirePDEContent(p.page, hostServices().extensionID);
    acquired_.push_back(p);
    return p;
}

void RealHost::releasePage(Page& page) {
    if (page.page == nullptr) {
        return;
    }
    PDPageReleasePDEContent(page.page, hostServices().extensionID);
    PDPageRelease(page.page);
    // The slot is blanked, not erased, because the destructor calls this while looping over
    // acquired_. A page acquired twice has two equal slots, and one release clears just one.
    for (Page& p : acquired_) {
        if (p.page == page.page && p.content == page.content) {
            p = Page{};  // may be page itself
            break;
        }
    }
    page = Page{};
}

std::vector<PDEElement> RealHost::pageImages(int pageIndex) {
    // The page stays in acquired_ after the return, so the content behind the returned elements
    // remains held.
    Page p = acquirePage(pageIndex);
    std::vector<PDEElement> images;
    collect(p.content, images);
    return images;
}

}  // namespace testsupport
