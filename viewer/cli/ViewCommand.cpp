#include "viewer/cli/ViewCommand.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/mfc/PendingFiles.h"
#include "platform/win/Desktop.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinUser.h"
#include "viewer/cli/ExtractCommand.h"
#include "viewer/cli/HostSession.h"
#include "viewer/cli/ProblemReport.h"
#include "viewer/cli/SdlDisplay.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/ViewCommands.h"
#include "viewer/pdf/PdfDocument.h"

namespace viewer::cli {

const char kViewUsage[] = R"(Usage: orlenta view [FILE.pdf]

Shows the host with its plug-ins on your display, FILE open if given: the File, View,
Extensions and Help menus, the plug-in's dialogs and tool window, used with mouse and
keyboard (PgUp, PgDn, Home, End turn the pages; Ctrl+O opens a file, Ctrl+Q quits).
Without a display, 'orlenta snapshot' saves the same desktop as a PNG file.
)";

namespace {

volatile std::sig_atomic_t g_canvasWanted = 0;

// Interrupted from the terminal, the view leaves no partial file behind: what is being
// written is removed, as an interrupted extraction does, and the process ends at once.
extern "C" void onViewInterrupt(int signal) {
    RemovePendingFiles();
    _exit(128 + signal);
}

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onViewInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void onCanvasSignal(int) {
    g_canvasWanted = 1;
}

// For tests that compare the screen with the canvas: ORLENTA_VIEW_CANVAS names a PNG file the
// canvas is written to on SIGUSR1, complete before it appears under that name;
// ORLENTA_VIEW_EVENTS a file that gets a line each time another window becomes active, or the
// active one changes its title or place.
class TestHooks {
  public:
    TestHooks(SdlDisplay& display) {
        if (const char* canvas = std::getenv("ORLENTA_VIEW_CANVAS")) {
            canvasPath_ = canvas;
            // A signal cannot wake the wait for input; waking a few times a second does.
            display.setLongestWait(100);
        }
        if (const char* events = std::getenv("ORLENTA_VIEW_EVENTS")) {
            events_ = std::fopen(events, "a");
        }
        if (!canvasPath_.empty() || events_ != nullptr) {
            display.setAfterPresent([this] { afterPresent(); });
        }
    }
    ~TestHooks() {
        if (events_ != nullptr) {
            std::fclose(events_);
        }
    }
    TestHooks(const TestHooks&) = delete;
    TestHooks& operator=(const TestHooks&) = delete;

  private:
    void afterPresent() {
        if (g_canvasWanted != 0 && !canvasPath_.empty()) {
            g_canvasWanted = 0;
            const std::string partial = canvasPath_ + ".partial";
            if (desktop::SaveDesktopPng(partial)) {
                std::rename(partial.c_str(), canvasPath_.c_str());
            }
        }
        if (events_ == nullptr) {
            return;
        }
        char title[512] = {};
        RECT rect{};
        HWND active = GetActiveWindow();
        if (active != nullptr) {
            GetWindowTextA(active, title, sizeof title);
            GetWindowRect(active, &rect);
        }
        // The title, a tab, and where the window is: x y width height.
        const std::string line = std::string(title) + "\t" + std::to_string(rect.left) + " " +
                                 std::to_string(rect.top) + " " +
                                 std::to_string(rect.right - rect.left) + " " +
                                 std::to_string(rect.bottom - rect.top);
        if (line != lastLine_) {
            lastLine_ = line;
            std::fprintf(events_, "active %s\n", line.c_str());
            std::fflush(events_);
        }
    }

    std::string canvasPath_;
    std::FILE* events_ = nullptr;
    std::string lastLine_;
};

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

int noDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "orlenta: no display to show the desktop on (%s); 'orlenta snapshot FILE.pdf -o "
                 "shot.png' saves it as a PNG file without one\n",
                 why.c_str());
    return kExitUsage;
}

}  // namespace

int runView(const std::vector<std::string>& arguments, const Options& options) {
    for (const std::string& a : arguments) {
        if (a == "-h" || a == "--help") {
            std::fputs(kViewUsage, stdout);
            return kExitWritten;
        }
    }
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments[0].rfind('-', 0) == 0)) {
        std::fprintf(stderr,
                     "orlenta: view takes at most one PDF file\nTry 'orlenta view --help'.\n");
        return kExitUsage;
    }
    if (!hasDisplay()) {
        return noDisplay("DISPLAY and WAYLAND_DISPLAY are not set");
    }
    if (std::getenv("ORLENTA_VIEW_CANVAS") != nullptr) {
        // Before the window shows: a test asks for the canvas as soon as it sees the window.
        std::signal(SIGUSR1, onCanvasSignal);
    }
    std::string problem;
    std::unique_ptr<SdlDisplay> display =
        SdlDisplay::open(desktop::kDefaultWidth, desktop::kDefaultHeight, problem);
    if (!display) {
        return noDisplay(problem.empty() ? "it could not be opened" : problem);
    }
    int width = desktop::kDefaultWidth, height = desktop::kDefaultHeight;
    display->size(width, height);
    desktop::Reset(width, height);
    desktop::SetDisplay(display.get());
    TestHooks hooks(*display);
    installInterruptHandlers();

    HostConfig config = options.host;
    config.echoAlerts = false;
    HostSession session(config, options.pluginPaths);
    HostApp& app = HostApp::instance();
    // Alerts are the host's own message boxes here, with their one OK button.
    app.setAlertSink([&app](const AlertRecord& alert) {
        MessageBoxA(app.mainWindow(), alert.message.c_str(), "Orlenta",
                    MB_OK | (alert.iconType == 0 ? MB_ICONERROR : MB_ICONWARNING));
    });
    // Warnings have no terminal to go to here: a command that skipped or damaged images says so
    // in a message box once it has ended.
    app.holdProblemsUntilFilesArePlaced();
    app.setCommandProblemsSink([&app](const ProblemLog& log) {
        MessageBoxA(app.mainWindow(), problemMessage(log).c_str(), "Orlenta",
                    MB_OK | MB_ICONWARNING);
    });
    display->setMainWindow(app.mainWindow());
    if (!arguments.empty()) {
        try {
            app.openDocument(arguments[0]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orlenta: %s could not be opened: %s\n", arguments[0].c_str(),
                         e.what());
            return kExitUnopened;
        }
    }
    view::refreshTitle();
    InvalidateRect(app.mainWindow(), nullptr, TRUE);
    while (!desktop::QuitPosted()) {
        desktop::PumpMessages();
        if (desktop::QuitPosted()) {
            break;
        }
        display->WaitForInput();
    }
    return kExitWritten;
}

}  // namespace viewer::cli
