// The save button: the selected image to one file the user names.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win/WinDialog.h"
#include "plugin/batch/BatchNaming.h"
#include "plugin/host/HostModal.h"
#include "plugin/host/HostServices.h"
#include "plugin/images/HostProgress.h"
#include "plugin/settings/Settings.h"
#include "plugin/settings/TiffOptionsDialog.h"
#include "plugin/toolwindow/BusyCursor.h"
#include "plugin/toolwindow/FileSaveDialog.h"
#include "plugin/toolwindow/NameStem.h"
#include "plugin/toolwindow/ToolWindow.h"
#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/SaveErrorReport.h"
#include "plugin/writers/TiffWriter.h"
#include "sdk/HostCalls.h"
#include "sdk/HostException.h"

namespace {

constexpr const char* kTiffFirst = " Tiff 6.0 (*.tif)|*.tif|Adobe Photoshop (*.psd)|*.psd||";
constexpr const char* kPsdFirst = " Adobe Photoshop (*.psd)|*.psd| Tiff 6.0 (*.tif)|*.tif||";

bool endsWithIgnoringCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), text.end() - tail.size(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The dialog asked before replacing the name as typed; a name that gained its extension only
// afterwards may still be a file the user has, which is not replaced without asking.
bool mayWrite(const std::string& path, bool extended, HWND owner) {
    std::error_code error;
    if (!extended || !std::filesystem::exists(path, error)) {
        return true;
    }
    const std::string question = path + " already exists.\nDo you want to replace it?";
    return MessageBoxA(owner, question.c_str(), "Confirm Save As",
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The host's progress indication for the length of one write, ended on every way out.
class ProgressScope {
  public:
    ProgressScope() { hostProgress().begin(); }
    ~ProgressScope() { hostProgress().end(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

template <typename Writer>
void writeImage(Writer writer, PageImage& image, const std::string& path, SaveFlags flags) {
    ProgressScope progress;
    SaveResult result;
    try {
        result = writer(image, path, flags);
    } catch (const ASException&) {
        result = kSaveImageUnreadable;  // the host could not deliver the samples; no file is left
    }
    reportSaveError(result);
}

}  // namespace

void ToolWindow::saveSelectedImage() {
    // The image list points into the page shown; once that page has left the view the next
    // tick refills the panel, so nothing of the old page is saved.
    if (!shownPageInView()) {
        clearPanel();
        return;
    }
    const std::size_t k = thumbnailPanel.selectedIndex;
    const std::size_t n = pageImages.size();
    if (k >= n) {
        return;
    }
    const unsigned filling = heldContent_.generation();
    const std::string name =
        proposedFileName(nameStem, static_cast<std::int64_t>(k) + 1, static_cast<std::int64_t>(n));
    Settings& s = settings();
    CWnd* owner = CWnd::FromHandle(hostServices().mainWindow);
    CFileSaveDialog dialog(FALSE, nullptr, name.c_str(),
                           OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                           s.saveFormat == 1 ? kTiffFirst : kPsdFirst, owner);
    if (runHostModal([&] { return dialog.DoModal(); }) != IDOK) {
        return;
    }
    s.saveFormat = dialog.chosenFormat;
    std::string path = dialog.GetPathName();
    const bool tiff = s.saveFormat == 1;
    SaveFlags flags = kSaveThumbnail;  // a single PSD save always embeds one
    const char* extension = tiff ? ".tif" : ".psd";
    const bool extended = !endsWithIgnoringCase(path, extension);
    if (extended) {
        path += extension;
    }
    if (!mayWrite(path, extended, hostServices().mainWindow)) {
        return;
    }
    if (tiff) {
        TiffOptionsDialog options(owner);
        if (runHostModal([&] { return options.DoModal(); }) != IDOK) {
            return;
        }
        flags = (options.byteOrder == 0 ? kSaveLittleEndian : 0) |
                (options.thumbnail == 1 ? kSaveThumbnail : 0);
    }
    // The rest as a batch of the same format would write it.
    flags |= contentSaveFlags(s, s.saveFormat);
    // The refresh timer keeps running while the dialogs are up: when it replaced the list,
    // the image the user chose is no longer at hand.
    if (heldContent_.generation() != filling || k >= pageImages.size()) {
        AVAlert(kAVIconError,
                "Orlenta. The page shown in the tool window has changed; the image was not saved.",
                "OK", nullptr, nullptr, kASTrue);
        return;
    }
    BusyCursor busy;
    if (tiff) {
        writeImage(saveAsTiff, pageImages[k], path, flags);
    } else {
        writeImage(saveAsPsd, pageImages[k], path, flags);
    }
}
