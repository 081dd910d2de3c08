// A tool window over the real host with a PDF made by the test: the window's panels, its
// image list and its commands, driven the way the timer and the user drive them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "plugin/host/HostServices.h"
#include "plugin/resources/ToolWindowResources.h"
#include "plugin/settings/Settings.h"
#include "plugin/toolwindow/ThumbnailCell.h"
#include "plugin/toolwindow/ToolWindow.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"

namespace toolwindowtest {

// An image and the "cm" operands that place it.
struct PlacedImage {
    testsupport::ImageSpec image;
    std::string matrix;
};

struct PageRecipe {
    std::vector<PlacedImage> images;
    int rotate = 0;
};

// w × h samples of one component, or three for rgb, of a gradient.
inline testsupport::ImageSpec samplesImage(int w, int h, const std::string& space = "/DeviceGray",
                                           int components = 1) {
    testsupport::ImageSpec s;
    s.width = w;
    s.height = h;
    s.colorSpace = space;
    s.components = components;
    s.samples.resize(static_cast<std::size_t>(w) * h * components);
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        s.samples[i] = static_cast<std::uint8_t>(i * 7 + i / 97);
    }
    return s;
}

// A 1-bit image of w × h in space (empty for a stencil mask).
inline testsupport::ImageSpec bitImage(int w, int h, const std::string& space) {
    testsupport::ImageSpec s;
    s.width = w;
    s.height = h;
    s.bitsPerComponent = 1;
    s.colorSpace = space;
    s.imageMask = space.empty();
    s.samples.assign(static_cast<std::size_t>((w + 7) / 8) * h, 0xA5);
    return s;
}

inline std::string writePdf(const std::filesystem::path& path,
                            const std::vector<PageRecipe>& pages) {
    testsupport::PdfBuilder pdf;
    for (const PageRecipe& page : pages) {
        std::map<std::string, std::string> xobjects;
        std::string content;
        for (std::size_t i = 0; i < page.images.size(); ++i) {
            const std::string name = "Im" + std::to_string(i);
            xobjects[name] = pdf.addImage(page.images[i].image);
            content += "q " + page.images[i].matrix + " cm /" + name + " Do Q\n";
        }
        pdf.addPage(content, testsupport::resources(xobjects), page.rotate);
    }
    pdf.save(path);
    return path.string();
}

class ToolWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::Reset(1280, 1024);
        Script::Get().reset();
        Script::Get().setErrorSink([](const std::string&) {});
        ClearMessageBoxLog();
        settings() = Settings{};
        registerToolWindowResources(nullptr);  // as the plug-in's initialisation does
        // 200 × 290: a list 200 pixels high.
        settings().toolWindowRect = ToolWindowRect{900, 100, 1100, 390};
    }
    void TearDown() override {
        window_.clearPanel();  // releases what it holds while the host is there
        window_.DestroyWindow();
        host_.reset();
        hostServices() = HostServices{};
        desktop::Reset(1280, 1024);
        Script::Get().reset();
    }

    // Opens pdf in the host and the tool window over it; nothing is shown until a refresh.
    void open(const std::string& pdf) {
        host_.emplace(pdf);
        hostServices().mainWindow = host_->app().mainWindow();
        window_.create(host_->app().mainWindow());
        window_.ShowWindow(SW_SHOW);
    }

    AVPageViewRec& view() { return host_->avDoc()->view; }
    PDPageRec& pageRecord(int index) { return host_->avDoc()->pdDoc.page(index); }

    // A click on row i, as the user does it, and what it caused.
    void clickRow(int i) {
        user::ClickAt(window_.thumbnailPanel.cells.at(i)->m_hWnd, POINT{60, 20});
        desktop::PumpMessages();
    }
    void doubleClickRow(int i) {
        user::DoubleClickAt(window_.thumbnailPanel.cells.at(i)->m_hWnd, POINT{60, 20});
        desktop::PumpMessages();
    }

    // Every queued step ran and none failed.
    static void expectScriptDone() {
        EXPECT_EQ(Script::Get().pending(), 0u);
        for (const std::string& e : Script::Get().errors()) {
            ADD_FAILURE() << e;
        }
    }

    testsupport::TempDir dir_;
    std::optional<testsupport::RealHost> host_;
    ToolWindow window_;
};

}  // namespace toolwindowtest
