#include "viewer/host/HostApp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "sdk/HostException.h"
#include "viewer/host/HostOps.h"
#include "viewer/host/ImagePosition.h"

namespace viewer {

namespace {

std::unique_ptr<HostApp>& current() {
    static std::unique_ptr<HostApp> app;
    return app;
}

}  // namespace

HostApp& HostApp::start(const HostConfig& config) {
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

HostApp::HostApp(const HostConfig& config) : config_(config) {
    pdf::setDecodeLimits(config_.limits);
    buildTables();
    buildMenubar();
}

void HostApp::buildTables() {
    entries_.resize(static_cast<int>(HostTable::Count));
    tables_.resize(static_cast<int>(HostTable::Count));
#define HOST_TABLE_BEGIN(table) \
    {                           \
        auto& list = entries_[static_cast<int>(HostTable::table)];
#define HOST_OP(table, name, ret, params, args) \
    if (list.size() <= name##SEL)               \
        list.resize(name##SEL + 1, nullptr);    \
    list[name##SEL] = reinterpret_cast<HFTEntry>(&hostops::name);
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

void HostApp::destroyCallback(ASCallback callback) {
    std::erase_if(callbacks_, [&](const auto& c) { return c.get() == callback; });
}

AVDoc HostApp::openDocument(const std::string& path, const std::string& password) {
    // What the PDF library would only call "not a PDF" gets its real reason here.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        throw pdf::PdfError(errno == ENOENT ? std::string("there is no such file")
                                            : std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw pdf::PdfError("it is a folder, not a PDF file");
    }
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        throw pdf::PdfError("the file is empty");
    }
    auto doc = std::make_unique<AVDocRec>();
    doc->pdDoc.pdf = pdf::PdfDocument::open(path, password);  // refuses a document without pages
    doc->pdDoc.file.path = doc->pdDoc.pdf->path();
    doc->view.doc = &doc->pdDoc;
    activeDoc_ = std::move(doc);
    return activeDoc_.get();
}

void HostApp::closeDocument() {
    activeDoc_.reset();
}

void HostApp::setCurrentPage(int pageIndex) {
    if (!activeDoc_) {
        throw ASException(kASErrBadParameter, "no document is open");
    }
    int count = activeDoc_->pdDoc.pdf->pageCount();
    if (pageIndex < 0 || pageIndex >= count) {
        throw ASException(kASErrBadParameter, "page " + std::to_string(pageIndex + 1) +
                                                  " is not in the document (it has " +
                                                  std::to_string(count) + " pages)");
    }
    activeDoc_->view.pageIndex = pageIndex;
}

void HostApp::notify(ASInt32 selector) {
    // Copy: a handler may register further notifications.
    auto list = notifications_;
    for (const Notification& n : list) {
        if (n.selector != selector) {
            continue;
        }
        auto proc = reinterpret_cast<AVNotificationProc>(n.proc->proc);
        guarded("a notification handler", [&] { proc(n.clientData); });
    }
}

ASInt32 HostApp::alert(const AlertRecord& alert) {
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
    if (activeDoc_) {
        auto reads = attributeReads_.find(image);
        const int drawing = reads != attributeReads_.end() ? reads->second : 1;
        if (auto where = findImage(activeDoc_->pdDoc, image, formsEntered_, drawing)) {
            problem.page = where->page;
            problem.image = where->image;
        } else {
            problem.page = lastAcquiredPage_ + 1;  // inside a form of the page being read
        }
    }
    problems_.record(problem);
}

void HostApp::noteImageAttributesRead(const pdf::Element* image) {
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
    if (count.cyclicForms > 0) {
        pagesWithCyclicForms_.push_back(pageIndex + 1);
    }
    if (count.formsPastLimits > 0) {
        pagesWithFormsPastLimits_.push_back(pageIndex + 1);
    }
    if (count.formsPastLimits > count.formsPastElementLimit) {
        pagesWithFormsPastDepthOrDraws_.push_back(pageIndex + 1);
    }
    if (count.formsPastElementLimit > 0) {
        pagesWithFormsPastElementLimit_.push_back(pageIndex + 1);
    }
}

AVWindow HostApp::newWindow(const AVWindowRec& rec) {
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
    if (modalDepth_ > 0) {
        --modalDepth_;
    }
}

AVCursor HostApp::standardCursor(ASInt32 id) {
    for (const auto& c : cursors_) {
        if (c->id == id) {
            return c.get();
        }
    }
    cursors_.push_back(std::make_unique<AVCursorRec>(AVCursorRec{id}));
    return cursors_.back().get();
}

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

PDPageRec& PDDocRec::page(int index) {
    auto& rec = pages[index];
    if (!rec) {
        rec = std::make_unique<PDPageRec>();
        rec->doc = this;
        rec->index = index;
    }
    return *rec;
}
