/*
 * Keeps the process's one host, reached through instance(), and the records behind the handles
 * that plug-ins hold. Construction sets the decode limits, fills the function tables from a macro
 * list, then builds the menus and the window that shows them. Records are owned through
 * unique_ptr, so a handle stays valid while its list grows, until the record is destroyed or the
 * host shuts down. Reports about images, pages and forms are given a place from the active
 * document and the last acquired page, then go to the problem log. Notification handlers run under
 * guarded(), which turns exceptions into messages.
 */
#include "viewer/host/HostApp.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "platform/mfc/TemporaryFile.h"
#include "platform/win/Desktop.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinUser.h"
#include "sdk/HostException.h"
#include "viewer/host/HostOps.h"
#include "viewer/host/ImagePosition.h"

namespace viewer {

namespace {

// The owner of the single host. It returns a reference to the pointer itself so that start() and
// shutdown() can replace what it holds.
std::unique_ptr<HostApp>& current() {
    static std::unique_ptr<HostApp> app;
    return app;
}

}  // namespace

HostApp& HostApp::start(const HostConfig& config) {
    // The old host is destroyed before the new one is built. With one reset, the old destructor
    // would run last and could clear the placed-file observer or other shared state the new host
    // had set up. While the constructor runs there is no current host, so instance() raises.
    current().reset();
    current().reset(new HostApp(config));
    return *current();
}

HostApp& HostApp::instance() {
    if (!current()) {
        throw ASException(kASErrGeneral, "the host application has not been started");
    }
    return *current();
}

void HostApp::shutdown() {
    current().reset();
}

bool HostApp::exists() {
    return current() != nullptr;
}

// The order matters: the menu bar window shows the menu records and sits in the main window, so
// both must exist first. The main window is a member and is ready before this body runs.
HostApp::HostApp(const HostConfig& config) : config_(config) {
    pdf::setDecodeLimits(config_.limits);
    buildTables();
    buildMenubar();
    menuBarWindow_ = std::make_unique<HostMenuBar>(*this, mainWindow_.handle());
}

HostApp::~HostApp() {
    // The observer holds this host's address and would be called on a destroyed object if left in
    // place. It is removed only if this host installed it.
    if (observingPlacedFiles_) {
        SetPlacedFileObserver(nullptr);
    }
}

void HostApp::holdProblemsUntilFilesArePlaced() {
    problems_.holdUntilPlaced(true);
    SetPlacedFileObserver([this] { problems_.filePlaced(); });
    observingPlacedFiles_ = true;
}

void HostApp::syncMenuBar() {
    menuBarWindow_->rebuild();
}

void HostApp::buildTables() {
    // Both outer lists get their full size at once. After that, only the inner lists grow while
    // the tables are filled.
    entries_.resize(static_cast<int>(HostTable::Count));
    tables_.resize(static_cast<int>(HostTable::Count));
#define HOST_TABLE_BEGIN(table) \
    {                           \
        auto& list = entries_[static_cast<int>(HostTable::table)];
// Puts each function at the index of its selector, whatever the order in the list. If three
// entries exist and the selector is 5, the list grows to six and entries 3 and 4 stay null until
// filled.
#define HOST_OP(table, name, ret, params, args) \
    if (list.size() <= name##SEL)               \
        list.resize(name##SEL + 1, nullptr);    \
    list[name##SEL] = reinterpret_cast<HFTEntry>(&hostops::name);
// The final resize must come before data() is taken, because the table record keeps that raw
// pointer and later growth could move the entries. The version comes from the configuration, else
// kHFTVersion4; the core table is fixed at kHFTVersion2 whatever is configured.
#define HOST_TABLE_END(table)                                                        \
    list.resize(table##SelectorCount, nullptr);                                      \
    auto name = hostTableName(HostTable::table);                                     \
    auto it = config_.tableVersions.find(name);                                      \
    ASUns32 version = it != config_.tableVersions.end() ? it->second : kHFTVersion4; \
    if (HostTable::table == HostTable::Core)                                         \
        version = kHFTVersion2;                                                      \
    tables_[static_cast<int>(HostTable::table)] =                                    \
        HFTRecord{version, static_cast<ASUns32>(list.size()), list.data()};          \
    }
#include "sdk/tables/AllTables.def"
#undef HOST_TABLE_BEGIN
#undef HOST_TABLE_END
#undef HOST_OP
}

HFT HostApp::coreTable() const {
    return &tables_[static_cast<int>(HostTable::Core)];
}

// Returns null for an unknown atom, for a name that is no table, and for a version newer than the
// table has. A request for an older version gets the same table.
HFT HostApp::table(ASAtom name, ASUns32 version) const {
    const char* text = atoms_.text(name);
    if (text == nullptr) {
        return nullptr;
    }
    for (int t = 0; t < static_cast<int>(HostTable::Count); ++t) {
        if (std::string(text) == hostTableName(static_cast<HostTable>(t))) {
            const HFTRecord& rec = tables_[t];
            return version <= rec.version ? &rec : nullptr;
        }
    }
    return nullptr;
}

ExtensionID HostApp::newExtension(const std::string& path) {
    extensions_.push_back(std::make_unique<ExtensionRec>(ExtensionRec{path, ASAtomNull}));
    return extensions_.back().get();
}

ASCallback HostApp::newCallback(ExtensionID owner, ASProc proc) {
    if (proc == nullptr) {
        throw ASException(kASErrBadParameter, "ASCallbackCreate: no procedure");
    }
    callbacks_.push_back(std::make_unique<ASCallbackRec>(ASCallbackRec{owner, proc}));
    return callbacks_.back().get();
}

// Notification records keep the callback as a bare pointer, so one that is still registered must
// not be destroyed. An unknown callback is ignored.
void HostApp::destroyCallback(ASCallback callback) {
    std::erase_if(callbacks_, [&](const auto& c) { return c.get() == callback; });
}

AVDoc HostApp::openDocument(const std::string& path, const std::string& password) {
    // What the PDF library would only call "not a PDF" gets its real reason here.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // errno is read straight after the failed stat, before another call can change it.
        throw pdf::PdfError(errno == ENOENT ? std::string("there is no such file")
                                            : std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw pdf::PdfError("it is a folder, not a PDF file");
    }
    // Only regular files are tested: a pipe or device also reports size zero without being empty.
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        throw pdf::PdfError("the file is empty");
    }
    // The document is built in a local owner, so if opening raises, the document that was active
    // stays active.
    auto doc = std::make_unique<AVDocRec>();
    doc->pdDoc.pdf = pdf::PdfDocument::open(path, password);  // refuses a document without pages
    doc->pdDoc.file.path = doc->pdDoc.pdf->path();
    // With zero workers decodeAhead stays null and nothing is decoded ahead.
    if (config_.decodeWorkers > 0) {
        doc->pdDoc.decodeAhead = std::make_unique<pdf::DecodeAhead>(
            *doc->pdDoc.pdf, password,
            pdf::DecodeAheadOptions{config_.decodeWorkers, config_.decodePoolBytes,
                                    config_.decodeAheadSmallest});
    }
    // The view points into its own document record. That stays correct through the move below,
    // which passes on ownership but leaves the record where it is.
    doc->view.doc = &doc->pdDoc;
    activeDoc_ = std::move(doc);
    InvalidateRect(mainWindow(), nullptr, FALSE);
    return activeDoc_.get();
}

void HostApp::closeDocument() {
    // Ends the life of the AVDoc handle and everything inside it. Without an open document this
    // only asks for a repaint.
    activeDoc_.reset();
    InvalidateRect(mainWindow(), nullptr, FALSE);
}

void HostApp::goToPage(int pageIndex) {
    if (!activeDoc_) {
        throw ASException(kASErrBadParameter, "no document is open");
    }
    int count = activeDoc_->pdDoc.pdf->pageCount();
    // The index counts from zero but the message from one: index 5 in a document of five pages
    // reports that page 6 is not in it.
    if (pageIndex < 0 || pageIndex >= count) {
        throw ASException(kASErrBadParameter, "page " + std::to_string(pageIndex + 1) +
                                                  " is not in the document (it has " +
                                                  std::to_string(count) + " pages)");
    }
    AVPageViewRec& view = activeDoc_->view;
    // The scroll position is reset only on a real change of page, so going to the current page
    // keeps the reader's place.
    if (view.pageIndex != pageIndex) {
        view.pageIndex = pageIndex;
        view.scrollX = view.scrollY = 0;
    }
    InvalidateRect(mainWindow(), nullptr, FALSE);
}

void HostApp::notify(ASInt32 selector) {
    // Copy: a handler may register further notifications.
    auto list = notifications_;
    for (const Notification& n : list) {
        if (n.selector != selector) {
            continue;
        }
        auto proc = reinterpret_cast<AVNotificationProc>(n.proc->proc);
        // Each handler is guarded separately, so one that raises is reported and the remaining
        // ones still run. Handlers registered during the loop wait for the next notification.
        guarded("a notification handler", [&] { proc(n.clientData); });
    }
}

ASInt32 HostApp::alert(const AlertRecord& alert) {
    // Recorded whoever shows it, so alerts() holds them all. A sink takes the place of the echo to
    // standard error, and has no say in the answer.
    alerts_.push_back(alert);
    if (alertSink_) {
        alertSink_(alert);
    } else if (config_.echoAlerts) {
        std::fprintf(stderr, "orlenta: alert: %s\n", alert.message.c_str());
    }
    return 1;  // the first button: headless alerts are answered with it
}

void HostApp::progressChanged() {
    if (progressSink_) {
        progressSink_(progress_);
    }
}

void HostApp::imageProblem(const pdf::Element* image, ProblemRecord::Kind kind,
                           const std::string& reason) {
    if (!problems_.recording()) {
        return;
    }
    ProblemRecord problem;
    problem.subject = ProblemRecord::Subject::Image;
    problem.kind = kind;
    problem.reason = reason;
    // A mask is no element of the page: its problems are its image's.
    if (image != nullptr && image->kind == pdf::ElementKind::Image) {
        // The owner replaces the mask before the lookup below, since only the owner can be found
        // among the page's images.
        if (const auto* owner = static_cast<const pdf::ImageElement*>(image)->maskOf()) {
            image = owner;
            problem.reason = "its mask: " + reason;
        }
    }
    if (activeDoc_) {
        auto reads = attributeReads_.find(image);
        // The number of attribute reads is the number of the draw: after two reads, a problem
        // belongs to the second draw. An image with no count is taken as its first draw.
        const int drawing = reads != attributeReads_.end() ? reads->second : 1;
        try {
            if (auto where = findImage(activeDoc_->pdDoc, image, formsEntered_, drawing)) {
                problem.page = where->page;
                problem.image = where->image;
            } else {
                // The page index counts from zero and problem records from one. Here the page is
                // known but the image gets no number.
                problem.page = lastAcquiredPage_ + 1;  // inside a form of the page being read
            }
        } catch (const std::bad_alloc&) {
            // No room to number the page's images: the problem is told without its place.
        }
    }
    problems_.record(problem);
}

void HostApp::noteImageAttributesRead(const pdf::Element* image) {
    // Counts begin only once a form has been entered. The keys are element addresses, so they must
    // be forgotten when the content is released, or a new element at the same address would
    // inherit an old count.
    if (formsEntered_) {
        ++attributeReads_[image];
    }
}

void HostApp::pageProblem(int pageIndex, const std::string& reason) {
    ProblemRecord problem;
    problem.subject = ProblemRecord::Subject::Page;
    problem.page = pageIndex + 1;
    problem.reason = reason;
    problems_.record(problem);
}

void HostApp::formProblem(int formNumber, const std::string& reason) {
    if (!problems_.recording()) {
        return;
    }
    // emplace reports false when this page and form are already in the set, which drops the
    // repeat. A form number of zero or less identifies no form, so such problems are recorded each
    // time. The recording test comes first so that a problem met while nothing is recorded does
    // not use up the entry.
    if (formNumber > 0 && !unreadableForms_.emplace(lastAcquiredPage_, formNumber).second) {
        return;
    }
    ProblemRecord problem;
    problem.subject = ProblemRecord::Subject::Image;
    problem.page = lastAcquiredPage_ + 1;
    problem.reason = reason;
    problems_.record(problem);
}

void HostApp::countDrawnImagesOf(const pdf::PageContent& page, int pageIndex) {
    if (!countingDrawnImages_) {
        return;
    }
    const DrawnImageCount count = countDrawnImages(page);
    drawnImages_ += count;
    // Pages are noted one-based, once per call, however many forms are concerned.
    if (count.cyclicForms > 0) {
        pagesWithCyclicForms_.push_back(pageIndex + 1);
    }
    if (count.formsPastLimits > 0) {
        pagesWithFormsPastLimits_.push_back(pageIndex + 1);
    }
    // The element limit's forms are part of formsPastLimits, so a surplus means depth or number of
    // draws was also exceeded. With 3 past limits and 1 of them for elements, the page goes into
    // both lists; with 3 and 3, only into the element list.
    if (count.formsPastLimits > count.formsPastElementLimit) {
        pagesWithFormsPastDepthOrDraws_.push_back(pageIndex + 1);
    }
    if (count.formsPastElementLimit > 0) {
        pagesWithFormsPastElementLimit_.push_back(pageIndex + 1);
    }
}

AVWindow HostApp::newWindow(const AVWindowRec& rec) {
    // The record is copied; the handle returned is the host's own copy and lasts until
    // destroyWindow.
    windows_.push_back(std::make_unique<AVWindowRec>(rec));
    return windows_.back().get();
}

void HostApp::destroyWindow(AVWindow window) {
    std::erase_if(windows_, [&](const auto& w) { return w.get() == window; });
}

void HostApp::beginModal(AVWindow) {
    ++modalDepth_;
}

void HostApp::endModal() {
    // An end without a matching begin is ignored, so the depth never falls below zero.
    if (modalDepth_ > 0) {
        --modalDepth_;
    }
}

namespace {

// The window system's cursor for a host cursor number: the busy cursor is the hourglass,
// every other number the arrow.
HCURSOR platformCursor(ASInt32 id) {
    return LoadCursorA(nullptr, id == kAVBusyCursor ? IDC_WAIT : IDC_ARROW);
}

}  // namespace

// Makes one record per number on first use and returns the same handle afterwards. Numbers other
// than the busy cursor have separate records but share the arrow of the window system.
AVCursor HostApp::standardCursor(ASInt32 id) {
    for (const auto& c : cursors_) {
        if (c->id == id) {
            return c.get();
        }
    }
    cursors_.push_back(std::make_unique<AVCursorRec>(AVCursorRec{id, platformCursor(id)}));
    return cursors_.back().get();
}

AVCursor HostApp::cursor() {
    // Whatever set the window system's cursor (a window class's own, say) is the cursor now.
    HCURSOR now = GetCursor();
    if (now == nullptr) {
        return standardCursor(kAVArrowCursor);
    }
    // Matches by the window system's handle, so of several host numbers that share the arrow, the
    // record made first is returned.
    for (const auto& c : cursors_) {
        if (c->platform == now) {
            return c.get();
        }
    }
    // A cursor the host did not make gets the number -1 and is kept, so asking again while it is
    // shown gives the same handle.
    cursors_.push_back(std::make_unique<AVCursorRec>(AVCursorRec{-1, now}));
    return cursors_.back().get();
}

void HostApp::setCursor(AVCursor cursor) {
    if (cursor == nullptr) {
        cursor = standardCursor(kAVArrowCursor);
    }
    SetCursor(cursor->platform);
    // A display shows the pointer as it is now, even while the host stays busy.
    if (desktop::Display* display = desktop::CurrentDisplay()) {
        // Pending painting is finished before the picture is presented. Without a display this is
        // skipped and only the cursor is set.
        desktop::UpdateAll();
        display->Present();
    }
}

// Returns true if the call ran to its end and false if it was stopped by an exception, which is
// written to standard error. Exceptions of types not derived from the two named here pass through.
bool HostApp::guarded(const char* what, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const ASException& e) {
        std::fprintf(stderr, "orlenta: %s stopped on a host error: %s\n", what, e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlenta: %s failed: %s\n", what, e.what());
    }
    return false;
}

}  // namespace viewer

int viewer::HostConfig::defaultDecodeWorkers() {
    constexpr int kMost = 8;  // beyond this the writer, not decoding, sets the pace
    if (const char* set = std::getenv("ORLENTA_DECODE_WORKERS"); set != nullptr && *set != '\0') {
        char* end = nullptr;
        const long n = std::strtol(set, &end, 10);
        // The value counts only if the whole text is a number: "12x" or "-3" falls through to the
        // processor count. Zero is accepted and turns decoding ahead off. An explicit setting may
        // go up to 64, beyond the automatic limit.
        if (*end == '\0' && n >= 0) {
            return static_cast<int>(std::min<long>(n, 64));
        }
    }
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // Counts the processors this process may run on, not all in the machine; if that cannot be
    // read, one is assumed. With 16 available the result is 8.
    const int available = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    return std::clamp(available, 1, kMost);
}

std::uint64_t viewer::HostConfig::defaultDecodeAheadSmallest() {
    if (const char* set = std::getenv("ORLENTA_DECODE_AHEAD_SMALLEST");
        set != nullptr && *set != '\0') {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(set, &end, 10);
        // Text with anything after the number is ignored and the default of 32768 applies.
        if (*end == '\0') {
            return n;
        }
    }
    return 32 * 1024;
}

PDPageRec& PDDocRec::page(int index) {
    // Indexing creates an empty slot for a page not seen before, which is filled once. Later calls
    // return the same record, so page handles for one index compare equal. The index is not
    // checked here: callers must pass one the document has.
    auto& rec = pages[index];
    if (!rec) {
        rec = std::make_unique<PDPageRec>();
        rec->doc = this;
        rec->index = index;
    }
    return *rec;
}
