// The scripted user's queue of steps, run by modal loops when they have nothing else to do.
#include <cstdio>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/WinDialog.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

namespace {

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Looks the handle up again, so a window destroyed since it was chosen reads as "(gone)" in a
// report.
std::string TitleOf(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? Quote(w->text) : "(gone)";
}

// Lists the visible top-level windows for failure messages, for example "Main", "Options", each in
// quotes; child windows are left out.
std::string OpenWindows() {
    std::string out;
    for (Window* t : Root()->children)
        if (t->style & WS_VISIBLE)
            out += (out.empty() ? "" : ", ") + Quote(t->text);
    return out.empty() ? "none" : out;
}

// The control id of the current window, ready to act on; problem says why not.
HWND Usable(Script& s, int id, std::string& problem) {
    // The checks run from the window inwards, so problem names the first obstacle. The current
    // window may have closed since an earlier step chose it.
    HWND window = s.current();
    if (!IsWindow(window)) {
        problem = "the window it acts on is gone";
        return nullptr;
    }
    HWND control = user::FindControl(window, id);
    if (!control) {
        problem = "window " + TitleOf(window) + " has no control " + std::to_string(id);
        return nullptr;
    }
    if (!IsWindowVisible(control)) {
        problem = "control " + std::to_string(id) + " of " + TitleOf(window) + " is hidden";
        return nullptr;
    }
    if (!IsWindowEnabled(control)) {
        problem = "control " + std::to_string(id) + " of " + TitleOf(window) + " is disabled";
        return nullptr;
    }
    return control;
}

// A failure may leave problem empty; runIdle then reports that the action was refused.
Script::Result Done(bool ok) {
    return ok ? Script::Result::Done : Script::Result::Failed;
}

}  // namespace

Script& Script::Get() {
    static auto* script = new Script();
    return *script;
}

// Only queues the step; nothing happens until runIdle takes it. The steps therefore capture their
// arguments by value, as the caller's strings may be gone by then. Returning the script lets calls
// be chained.
Script& Script::step(std::string description, StepFn fn) {
    steps_.push_back(Step{std::move(description), std::move(fn)});
    return *this;
}

Script& Script::waitForWindow(std::string title) {
    return step("wait for window " + Quote(title), [title](Script& s, std::string&) {
        // While the window is missing the step stays at the front and is tried again. Once found,
        // it becomes the current window, on which later control steps act.
        HWND h = user::FindWindowByTitle(title);
        if (!h)
            return Result::Waiting;
        s.setCurrent(h);
        return Result::Done;
    });
}

Script& Script::waitForClass(std::string className) {
    return step("wait for a window of class " + Quote(className),
                [className](Script& s, std::string&) {
                    HWND h = user::FindWindowByClass(className);
                    if (!h)
                        return Result::Waiting;
                    s.setCurrent(h);
                    return Result::Done;
                });
}

Script& Script::waitForMessageBox() {
    return step("wait for a message box", [](Script& s, std::string&) {
        HWND h = user::FindTopMessageBox();
        if (!h)
            return Result::Waiting;
        s.setCurrent(h);
        return Result::Done;
    });
}

Script& Script::click(int id) {
    return step("click control " + std::to_string(id), [id](Script& s, std::string& problem) {
        // Usable explains a control that cannot be used, and the && then skips the click. A click
        // that is itself refused leaves problem empty.
        HWND c = Usable(s, id, problem);
        return Done(c && user::Click(c));
    });
}

Script& Script::chooseMenu(std::vector<std::string> path) {
    std::string shown;
    for (const std::string& p : path)
        shown += (shown.empty() ? "" : " > ") + p;
    return step("choose " + Quote(shown) + " from the menu bar",
                [path](Script& s, std::string& problem) {
                    // Without an earlier waiting step there is no current window, which gets a
                    // message of its own.
                    if (!s.current()) {
                        problem = "no window was waited for";
                        return Result::Failed;
                    }
                    if (user::ChooseMenu(s.current(), path))
                        return Result::Done;
                    problem = "the menu has no such item, or it is disabled";
                    return Result::Failed;
                });
}

Script& Script::type(int id, std::string text) {
    return step("type " + Quote(text) + " into control " + std::to_string(id),
                [id, text](Script& s, std::string& problem) {
                    HWND c = Usable(s, id, problem);
                    return Done(c && user::Type(c, text));
                });
}

Script& Script::replaceText(int id, std::string text) {
    return step("replace the text of control " + std::to_string(id) + " by " + Quote(text),
                [id, text](Script& s, std::string& problem) {
                    HWND c = Usable(s, id, problem);
                    return Done(c && user::ReplaceText(c, text));
                });
}

Script& Script::choose(int id, std::string entry) {
    return step("choose " + Quote(entry) + " in control " + std::to_string(id),
                [id, entry](Script& s, std::string& problem) {
                    HWND c = Usable(s, id, problem);
                    // The message is set only when the control was usable, so it does not replace
                    // the reason given by Usable. An empty problem then stands for success.
                    if (c && !user::Choose(c, entry))
                        problem = "the list has no such entry";
                    return Done(c && problem.empty());
                });
}

Script& Script::chooseIndex(int id, int index) {
    return step("choose entry " + std::to_string(index) + " in control " + std::to_string(id),
                [id, index](Script& s, std::string& problem) {
                    HWND c = Usable(s, id, problem);
                    if (c && !user::ChooseIndex(c, index))
                        problem = "the list has no such entry";
                    return Done(c && problem.empty());
                });
}

Script& Script::pressEnter() {
    return step("press Enter", [](Script&, std::string&) {
        // Takes no control id and does not consult the current window, so nothing is checked and
        // the step always succeeds.
        user::PressEnter();
        return Result::Done;
    });
}

Script& Script::pressEscape() {
    return step("press Escape", [](Script&, std::string&) {
        user::PressEscape();
        return Result::Done;
    });
}

Script& Script::readText(int id, std::string* out) {
    return step("read control " + std::to_string(id), [id, out](Script& s, std::string& problem) {
        // Reading goes through FindControl rather than Usable, so hidden or disabled controls can
        // be read too. The caller's string is written when the step runs and must live until then;
        // null only checks that the control exists.
        HWND c = user::FindControl(s.current(), id);
        if (!c)
            problem = "window " + TitleOf(s.current()) + " has no control " + std::to_string(id);
        if (c && out)
            *out = user::Text(c);
        return Done(c != nullptr);
    });
}

Script& Script::readCheck(int id, int* out) {
    return step("read the check of control " + std::to_string(id),
                [id, out](Script& s, std::string& problem) {
                    HWND c = user::FindControl(s.current(), id);
                    if (!c)
                        problem = "no control " + std::to_string(id);
                    // As with readText, out is written later, when the step runs.
                    if (c && out)
                        *out = user::CheckState(c);
                    return Done(c != nullptr);
                });
}

Script& Script::expectText(int id, std::string expected) {
    return step("expect control " + std::to_string(id) + " to read " + Quote(expected),
                [id, expected](Script& s, std::string& problem) {
                    HWND c = user::FindControl(s.current(), id);
                    // A missing control counts as a failure even when the expected text is empty,
                    // since both are tested; the report then shows "".
                    const std::string actual = c ? user::Text(c) : "";
                    if (!c || actual != expected)
                        problem = "it reads " + Quote(actual);
                    return Done(problem.empty());
                });
}

Script& Script::expectCheck(int id, int expected) {
    return step(
        "expect control " + std::to_string(id) + " to be " + (expected ? "checked" : "unchecked"),
        [id, expected](Script& s, std::string& problem) {
            HWND c = user::FindControl(s.current(), id);
            // The state must equal expected exactly, although the step's description tells only
            // zero from non-zero: with 1 expected, a state of 2 fails.
            if (!c || user::CheckState(c) != expected)
                problem = "it is not";
            return Done(problem.empty());
        });
}

// Waits for the box by itself, so no waitForMessageBox is needed before it. The box also becomes
// the current window.
Script& Script::answerMessageBox(int button, std::string* text) {
    return step("answer a message box with button " + std::to_string(button),
                [button, text](Script& s, std::string& problem) {
                    HWND box = user::FindTopMessageBox();
                    if (!box)
                        return Result::Waiting;
                    s.setCurrent(box);
                    // The text is copied before the click, because the click may close the box.
                    if (text)
                        *text = user::Text(GetDlgItem(box, kMessageBoxTextId));
                    HWND b = GetDlgItem(box, button);
                    if (!b) {
                        problem = "the message box " +
                                  Quote(user::Text(GetDlgItem(box, kMessageBoxTextId))) +
                                  " has no such button";
                        return Result::Failed;
                    }
                    return Done(user::Click(b));
                });
}

Script& Script::advanceClock(DWORD ms) {
    return step("let " + std::to_string(ms) + " ms pass", [ms](Script&, std::string&) {
        desktop::AdvanceClock(ms);
        return Result::Done;
    });
}

Script& Script::saveDesktopPng(std::string path) {
    return step("save the desktop as " + path, [path](Script&, std::string& problem) {
        if (!desktop::SaveDesktopPng(path))
            problem = "cannot write the file";
        return Done(problem.empty());
    });
}

Script& Script::saveWindowPng(std::string path) {
    return step("save the window as " + path, [path](Script& s, std::string& problem) {
        // Acts on the current window, so a window that has gone makes SaveWindowPng return false
        // and is reported in the same words as a file that cannot be written.
        if (!desktop::SaveWindowPng(s.current(), path))
            problem = "cannot write the file";
        return Done(problem.empty());
    });
}

// Returns the shared script to its starting state, including the step count, so numbering in
// reports begins again at 1.
void Script::reset() {
    steps_.clear();
    errors_.clear();
    current_ = nullptr;
    autoAnswer_ = false;
    executed_ = 0;
    sink_ = nullptr;
}

// Records the message and reports it to the sink, or to stderr when none is set. The remaining
// steps are dropped, because they would act on a state the failed step never reached.
void Script::fail(const std::string& message) {
    errors_.push_back(message);
    if (sink_)
        sink_(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
    steps_.clear();
}

// Runs at most one step. True means a step was done and more may follow; false means nothing was
// queued, the step is still waiting, or it failed.
bool Script::runIdle(HWND modal) {
    (void)modal;
    if (steps_.empty())
        return false;
    // The step leaves the queue before it runs, because its action may open a modal loop that
    // calls runIdle again. That inner call must find the next step at the front, not this one.
    Step s = std::move(steps_.front());
    steps_.pop_front();
    // Kept in a local, since steps run by a nested loop raise executed_ before this one returns.
    const int number = ++executed_;
    std::string problem;
    const Result r = s.fn(*this, problem);
    if (r == Result::Waiting) {
        // A waiting step was not carried out, so its count is taken back and it returns to the
        // front, keeping the order for the next try.
        --executed_;
        steps_.push_front(std::move(s));
        return false;
    }
    if (r == Result::Failed) {
        fail("scripted user: step " + std::to_string(number) + " (" + s.description +
             ") failed: " + (problem.empty() ? "the action was refused" : problem));
        return false;
    }
    return true;
}

// Called for a modal window that cannot go on; returns the button id to end it with. Unless the
// automatic answer applies, it also records a failure, which empties the queue.
int Script::stuck(HWND modal) {
    const bool box = IsMessageBoxWindow(modal);
    // Automatic answers apply only to message boxes and only when no steps are left, so they do
    // not hide a script waiting for the wrong thing. The default button is used if the box has it,
    // otherwise IDOK.
    if (box && autoAnswer_ && steps_.empty()) {
        const int id = DefaultButtonId(modal);
        return GetDlgItem(modal, id) ? id : IDOK;
    }
    const std::string what =
        (box ? "the message box " : "the dialog ") + TitleOf(modal) +
        (box ? " (" + Quote(user::Text(GetDlgItem(modal, kMessageBoxTextId))) + ")"
             : std::string());
    if (steps_.empty()) {
        fail("scripted user: " + what + " waits for an answer, but no scripted step is left");
    } else {
        // The waiting step is not counted in executed_, hence the + 1: after two finished steps
        // the report names step 3.
        fail("scripted user: step " + std::to_string(executed_ + 1) + " (" +
             steps_.front().description + ") waits for something that does not come while " + what +
             " waits for an answer; open windows: " + OpenWindows());
    }
    // The loop ends as if the user cancelled it.
    if (GetDlgItem(modal, IDCANCEL))
        return IDCANCEL;
    // A box without Cancel is answered No where it can be, so that nothing is agreed to by
    // accident; a box with neither gets IDOK.
    if (box && GetDlgItem(modal, IDNO))
        return IDNO;
    return box ? IDOK : IDCANCEL;
}

// Runs the queue from outside any modal loop until it is empty or a step cannot go on.
bool Script::runPending() {
    while (!steps_.empty()) {
        if (!runIdle(nullptr)) {
            // If steps remain, the front one is waiting and no loop is there to bring what it
            // needs, so it fails now instead of being retried for ever. An empty queue means that
            // fail has already reported the error.
            if (!steps_.empty())
                fail("scripted user: step " + std::to_string(executed_ + 1) + " (" +
                     steps_.front().description +
                     ") waits, but nothing is running; open windows: " + OpenWindows());
            return false;
        }
        // Messages posted by a step are handled before the next one, so a window they open can be
        // found by it.
        desktop::PumpMessages();
    }
    return !failed();
}
