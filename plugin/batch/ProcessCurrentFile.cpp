#include "plugin/batch/ProcessCurrentFile.h"

#include <optional>
#include <string>

#include "platform/win/WinDialog.h"
#include "platform/win/WinShell.h"
#include "plugin/batch/BatchNaming.h"
#include "plugin/batch/FolderError.h"
#include "plugin/batch/PageRangeDialog.h"
#include "plugin/batch/ProgressWindow.h"
#include "plugin/host/DocumentPath.h"
#include "plugin/host/HostModal.h"
#include "plugin/images/HostProgress.h"
#include "plugin/images/ImageList.h"
#include "plugin/images/PageImage.h"
#include "plugin/settings/Settings.h"
#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/SaveErrorReport.h"
#include "plugin/writers/TiffWriter.h"
#include "sdk/HostCalls.h"
#include "sdk/HostException.h"

namespace {

struct PageRange {
    int first;
    int last;
};

// Makes the document folder: base, or base0001, base0002, … when it exists. Any other failure
// is shown in words, and nothing is returned: no file could be written there.
std::optional<std::string> makeDocumentFolder(const std::string& base) {
    std::string candidate = base;
    for (int k = 1;; ++k) {
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            return candidate + "\\";
        }
        DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            MessageBoxA(nullptr, folderErrorMessage(candidate, error).c_str(), "Orlenta", MB_OK);
            return std::nullopt;
        }
        candidate = documentFolderCandidate(base, k);
    }
}

// An acquired page, released on every way out.
class AcquiredPage {
  public:
    AcquiredPage(PDDoc doc, int index) : page_(PDDocAcquirePage(doc, index)) {}
    ~AcquiredPage() { PDPageRelease(page_); }
    AcquiredPage(const AcquiredPage&) = delete;
    AcquiredPage& operator=(const AcquiredPage&) = delete;
    PDPage get() const { return page_; }

  private:
    PDPage page_;
};

// A page's acquired content, released on every way out.
class AcquiredContent {
  public:
    explicit AcquiredContent(PDPage page)
        : page_(page), content_(PDPageAcquirePDEContent(page, hostServices().extensionID)) {}
    ~AcquiredContent() { PDPageReleasePDEContent(page_, hostServices().extensionID); }
    AcquiredContent(const AcquiredContent&) = delete;
    AcquiredContent& operator=(const AcquiredContent&) = delete;
    PDEContent get() const { return content_; }

  private:
    PDPage page_;
    PDEContent content_;
};

// The page and its content for one pass, together with the host's progress operation of that
// page. When the content cannot be acquired the page is still released.
class PageScope {
  public:
    PageScope(PDDoc doc, int index) : page_(doc, index), content_(page_.get()) {
        hostProgress().begin();
    }
    ~PageScope() { hostProgress().end(); }
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;
    PDEContent content() const { return content_.get(); }

  private:
    AcquiredPage page_;
    AcquiredContent content_;
};

// Hides (ending the host's modal state) and destroys the progress window on every way out.
class ProgressScope {
  public:
    explicit ProgressScope(ProgressWindow& window) : window_(window) {}
    ~ProgressScope() {
        window_.hide();
        window_.destroy();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

  private:
    ProgressWindow& window_;
};

// Writes one image; nothing when the host could not deliver it. The host has recorded why,
// and no file is left for it: the writers remove what they began.
std::optional<SaveResult> saveImage(PageImage& image, const std::string& name) {
    const Settings& s = settings();
    const SaveFlags flags = batchSaveFlags(s);
    try {
        return s.outputFormat == 0 ? saveAsPsd(image, name, flags) : saveAsTiff(image, name, flags);
    } catch (const ASException&) {
        return std::nullopt;  // the readers have closed the image's stream on their way out
    }
}

// Writes every image of one page; false after a failed save, which has been reported. A page
// or an image the host cannot deliver is skipped and the run goes on; the host has recorded
// why.
bool processPage(PDDoc doc, int index, int pageWidth, const std::string& docFolder,
                 ProgressWindow& progress) {
    const Settings& s = settings();
    const int pageNumber = index + 1;
    progress.setPage(pageNumber);

    std::optional<PageScope> page;
    try {
        page.emplace(doc, index);
    } catch (const ASException&) {
        return true;
    }
    ImageList images;
    collectPageImages(page->content(), images, CatalogueOptions{s.extractForms == 1});
    const bool writeInline = s.extractInline == 1;
    const int imageWidth = digitCount(static_cast<std::int64_t>(images.size()));
    std::string folder = docFolder;
    bool subfolderMade = false;
    // A page folder this page made and put nothing in (every image skipped) goes again.
    std::string madeFolder;
    bool written = false;
    auto removeUnusedFolder = [&] {
        if (!written && !madeFolder.empty()) {
            RemoveDirectoryA(madeFolder.c_str());
        }
    };

    for (std::size_t j = 0; j < images.size(); ++j) {
        const int imageNumber = static_cast<int>(j) + 1;
        progress.setImage(imageNumber);
        PageImage image;
        try {
            if (!image.readAttributes(images.draw(j), writeInline)) {
                continue;  // inline image data: skipped, and its number is not reused
            }
        } catch (const ASException&) {
            continue;
        }
        if (s.makeSubfolders == 1 && !subfolderMade) {
            folder += pagePrefix(pageNumber, pageWidth);
            if (CreateDirectoryA(folder.c_str(), nullptr)) {
                madeFolder = folder;
            }
            folder += "\\";
            subfolderMade = true;
        }
        const std::string name =
            imageFileName(folder, pageNumber, pageWidth, imageNumber, imageWidth, s.outputFormat);
        const std::optional<SaveResult> result = saveImage(image, name);
        if (result && *result != 0) {
            removeUnusedFolder();
            reportSaveError(*result);
            return false;
        }
        written = written || result.has_value();
    }
    removeUnusedFolder();
    return true;
}

}  // namespace

void processCurrentFile() {
    AVDoc avDoc = AVAppGetActiveDoc();
    if (avDoc == nullptr) {
        return;
    }
    PDDoc doc = AVDocGetPDDoc(avDoc);
    const auto pageCount = static_cast<std::uint32_t>(PDDocGetNumPages(doc));

    PageRangeDialog dialog(pageCount);
    if (runHostModal([&] { return dialog.DoModal(); }) != IDOK) {
        return;
    }

    // Read after the dialog: changes made through its "Options..." apply to this run.
    const Settings& s = settings();
    const std::string docName = documentName(documentPath(doc));
    const std::optional<std::string> docFolder =
        makeDocumentFolder(documentFolderBase(s.outputFolder, docName));
    if (!docFolder) {
        return;
    }

    PageRange range{0, static_cast<int>(pageCount) - 1};
    if (dialog.allState != 0) {
        if (dialog.pagesState == 0) {
            range = {dialog.fromPage - 1, dialog.toPage - 1};
        } else {
            AVPageView view = AVDocGetPageView(avDoc);
            if (view == nullptr) {
                return;
            }
            range.first = range.last = AVPageViewGetPageNum(view);
        }
    }
    const int pageWidth = digitCount(range.last + 1);

    ProgressWindow progress;
    progress.create(docName, range.first + 1, range.last + 1);
    ProgressScope progressScope(progress);
    progress.show();
    for (int i = range.first; i <= range.last; ++i) {
        if (!processPage(doc, i, pageWidth, *docFolder, progress)) {
            return;
        }
    }
}
