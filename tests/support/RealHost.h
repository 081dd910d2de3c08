// The real host application, in process, with one PDF open as the active document and its
// function tables bound into the plug-in's hostTables(): plug-in code under test then calls
// the same host a user's run would. One per test; the destructor unbinds and stops the host.
#pragma once

#include <string>
#include <vector>

#include "sdk/CoreTypes.h"
#include "viewer/host/HostApp.h"

namespace testsupport {

class RealHost {
  public:
    explicit RealHost(const std::string& pdfPath, viewer::HostConfig config = quietConfig());
    ~RealHost();
    RealHost(const RealHost&) = delete;
    RealHost& operator=(const RealHost&) = delete;

    static viewer::HostConfig quietConfig();

    viewer::HostApp& app() { return viewer::HostApp::instance(); }
    AVDoc avDoc() const { return avDoc_; }
    PDDoc doc() const;

    // A page and its content, acquired through the host; released by the destructor of
    // RealHost unless released earlier.
    struct Page {
        PDPage page = nullptr;
        PDEContent content = nullptr;
    };
    Page acquirePage(int pageIndex);
    void releasePage(Page& page);

    // The image elements of a page in drawing order, entering marked content.
    std::vector<PDEElement> pageImages(int pageIndex);

  private:
    AVDoc avDoc_ = nullptr;
    std::vector<Page> acquired_;
};

}  // namespace testsupport
