// The host application's state: what it serves to plug-ins (atoms, callbacks, tables,
// notifications, menus, documents, alerts, progress, modal state, cursors) and what tests and
// the command line read back. One per process, as the table entries are plain functions.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/Tables.h"
#include "viewer/host/Atoms.h"
#include "viewer/host/DrawnImages.h"
#include "viewer/host/HostConfig.h"
#include "viewer/host/HostMenuBar.h"
#include "viewer/host/HostWindow.h"
#include "viewer/host/ProblemLog.h"
#include "viewer/host/Records.h"

namespace viewer {

struct AlertRecord {
    ASInt32 iconType;
    std::string message;
    std::vector<std::string> buttons;
    bool beep;
};

struct ProgressRecord {
    bool active = false;
    int beginCount = 0;
    int endCount = 0;
    ASInt32 duration = 0;
    int durationCount = 0;  // how often a duration was set: once per image written
    ASInt32 value = 0;
    std::string text;
};

struct Notification {
    ASInt32 selector;
    ExtensionID owner;
    ASCallback proc;
    void* clientData;
};

class HostApp {
  public:
    // Starts a host with the given configuration, replacing any earlier one.
    static HostApp& start(const HostConfig& config = {});
    static HostApp& instance();  // raises when no host has been started
    static void shutdown();
    static bool exists();
    ~HostApp();
    HostApp(const HostApp&) = delete;
    HostApp& operator=(const HostApp&) = delete;

    const HostConfig& config() const { return config_; }
    HWND mainWindow() const { return mainWindow_.handle(); }
    AtomTable& atoms() { return atoms_; }

    // Function tables, as ASExtensionMgrGetHFT serves them.
    HFT coreTable() const;
    HFT table(ASAtom name, ASUns32 version) const;

    ExtensionID newExtension(const std::string& path);
    ASCallback newCallback(ExtensionID owner, ASProc proc);
    void destroyCallback(ASCallback callback);

    // Documents. openDocument makes the file the active document; raises pdf::PdfError, with
    // words fit for a user, for a file that cannot be opened as a PDF with at least one page.
    AVDoc openDocument(const std::string& path, const std::string& password = "");
    void closeDocument();
    AVDoc activeDoc() const { return activeDoc_.get(); }
    // Shows another page (zero-based) at the top of the view; raises for a page the document
    // does not have. A plug-in sees the change as a new AVPageViewGetPage handle.
    void goToPage(int pageIndex);
    void setCurrentPage(int pageIndex) { goToPage(pageIndex); }
    // The page most recently acquired by a plug-in (zero-based), -1 before any.
    int lastAcquiredPage() const { return lastAcquiredPage_; }
    void noteAcquiredPage(int pageIndex) { lastAcquiredPage_ = pageIndex; }

    // Notifications and menus as the host drives them.
    void addNotification(const Notification& n) { notifications_.push_back(n); }
    const std::vector<Notification>& notifications() const { return notifications_; }
    void notify(ASInt32 selector);
    AVMenubar menubar() { return menubar_.get(); }
    AVMenu newMenu(const std::string& title, const std::string& name, ExtensionID owner);
    AVMenuItem newMenuItem(const std::string& title, const std::string& name, AVMenu submenu,
                           ExtensionID owner);
    AVMenuItem findMenuItem(const std::string& name) const;
    // Makes the main window's menu bar show the menu records as they are now.
    void syncMenuBar();
    AVMenu findMenu(const std::string& name) const;
    bool menuItemEnabled(const std::string& name) const;
    // Runs a menu item's command as a click would.
    enum class CommandResult { Done, Unavailable, Failed };
    CommandResult executeMenuItem(const std::string& name);
    // Called when a menu command (not one inside another) has ended with problems recorded:
    // a front end without a terminal shows them to the person.
    void setCommandProblemsSink(std::function<void(const ProblemLog&)> sink) {
        commandProblemsSink_ = std::move(sink);
    }

    // Alerts.
    ASInt32 alert(const AlertRecord& alert);
    const std::vector<AlertRecord>& alerts() const { return alerts_; }
    void setAlertSink(std::function<void(const AlertRecord&)> sink) {
        alertSink_ = std::move(sink);
    }

    // Pages and images a command could not have, or had damaged: recorded by the operations
    // that raise into the plug-in or close a damaged stream, while a command runs.
    ProblemLog& problemLog() { return problems_; }
    void setProblemSink(std::function<void(const ProblemRecord&)> sink) {
        problems_.setSink(std::move(sink));
    }
    // For a front end that writes an image's file as it reads the image: damage and notes are
    // told once the image's file is in place, and not at all when it never is.
    void holdProblemsUntilFilesArePlaced();
    void imageProblem(const pdf::Element* image, ProblemRecord::Kind kind,
                      const std::string& reason);
    void pageProblem(int pageIndex, const std::string& reason);
    // Images inside a form of the page being read cannot be had. A form drawn again on the
    // same page (formNumber its object number) is the same problem, recorded once.
    void formProblem(int formNumber, const std::string& reason);
    // A plug-in has entered a form: from now on images inside forms take numbers in warnings.
    void noteFormEntered() { formsEntered_ = true; }
    // A form's content was walked for the first time: image numbers made before are void.
    void noteFormWalked() {
        if (activeDoc_) {
            ++activeDoc_->pdDoc.formsWalked;
        }
    }
    // The plug-in reads an image's attributes once for every draw it lists, in drawing order,
    // before reading its samples: how often it has read them tells which draw of an image
    // inside a form drawn more than once a problem belongs to. Forgotten with the content.
    void noteImageAttributesRead(const pdf::Element* image);
    void forgetImageAttributeReads() { attributeReads_.clear(); }

    // While on, every page content a plug-in releases has its images inside forms and inline
    // images counted first (drawnImages), and the pages noted that have a form drawn inside
    // itself, or forms past the catalogue's limits.
    void setCountingDrawnImages(bool on) { countingDrawnImages_ = on; }
    void countDrawnImagesOf(const pdf::PageContent& page, int pageIndex);
    const DrawnImageCount& drawnImages() const { return drawnImages_; }
    const std::vector<int>& pagesWithCyclicForms() const { return pagesWithCyclicForms_; }
    const std::vector<int>& pagesWithFormsPastLimits() const { return pagesWithFormsPastLimits_; }
    // Of those, the pages with forms too deep or drawn too often, and the pages with forms
    // not entered for the elements already walked inside forms.
    const std::vector<int>& pagesWithFormsPastDepthOrDraws() const {
        return pagesWithFormsPastDepthOrDraws_;
    }
    const std::vector<int>& pagesWithFormsPastElementLimit() const {
        return pagesWithFormsPastElementLimit_;
    }

    // Progress, modal state, cursors, modeless dialogs.
    ProgressRecord& progress() { return progress_; }
    void setProgressSink(std::function<void(const ProgressRecord&)> sink) {
        progressSink_ = std::move(sink);
    }
    void progressChanged();
    AVWindow newWindow(const AVWindowRec& rec);
    void destroyWindow(AVWindow window);
    void beginModal(AVWindow window);
    void endModal();
    int modalDepth() const { return modalDepth_; }
    // Host cursors stand for the window system's: setting one shows it at once.
    AVCursor standardCursor(ASInt32 id);
    AVCursor cursor();
    void setCursor(AVCursor cursor);
    std::set<HWND>& modelessDialogs() { return modeless_; }

    // Calls into plug-ins go through here: a host exception raised inside is caught and
    // reported, as the host does for every procedure it calls.
    bool guarded(const char* what, const std::function<void()>& call);

  private:
    explicit HostApp(const HostConfig& config);
    void buildTables();
    void buildMenubar();
    static void collectItems(AVMenu menu, std::vector<AVMenuItem>& out);

    HostConfig config_;
    HostWindow mainWindow_;
    AtomTable atoms_;
    std::vector<std::vector<HFTEntry>> entries_;
    std::vector<HFTRecord> tables_;
    std::vector<std::unique_ptr<ExtensionRec>> extensions_;
    std::vector<std::unique_ptr<ASCallbackRec>> callbacks_;
    std::vector<Notification> notifications_;
    std::unique_ptr<AVMenubarRec> menubar_;
    std::vector<std::unique_ptr<AVMenuRec>> menus_;
    std::vector<std::unique_ptr<AVMenuItemRec>> menuItems_;
    std::unique_ptr<AVDocRec> activeDoc_;
    int lastAcquiredPage_ = -1;
    std::vector<AlertRecord> alerts_;
    std::function<void(const AlertRecord&)> alertSink_;
    ProblemLog problems_;
    bool observingPlacedFiles_ = false;
    std::function<void(const ProblemLog&)> commandProblemsSink_;
    bool countingDrawnImages_ = false;
    bool formsEntered_ = false;
    std::unordered_map<const pdf::Element*, int> attributeReads_;  // while forms are entered
    std::set<std::pair<int, int>> unreadableForms_;  // page, form object number: reported
    DrawnImageCount drawnImages_;
    std::vector<int> pagesWithCyclicForms_;  // one-based
    std::vector<int> pagesWithFormsPastLimits_;
    std::vector<int> pagesWithFormsPastDepthOrDraws_;
    std::vector<int> pagesWithFormsPastElementLimit_;
    ProgressRecord progress_;
    std::function<void(const ProgressRecord&)> progressSink_;
    std::vector<std::unique_ptr<AVWindowRec>> windows_;
    int modalDepth_ = 0;
    std::vector<std::unique_ptr<AVCursorRec>> cursors_;
    std::set<HWND> modeless_;
    std::unique_ptr<HostMenuBar> menuBarWindow_;  // last: goes before the records it shows
};

}  // namespace viewer
