// The scripted user: drives windows the way a person would, for tests and for the command
// line. Two layers:
//   - user::...   immediate input (mouse, keys) and reading of controls, acting at once and
//                 dispatching what the input caused;
//   - Script      a queue of steps run by modal loops whenever they run out of messages, so
//                 answers can be queued before the program opens its dialog. A step that waits
//                 for something that never comes fails with a message instead of hanging; the
//                 modal loop it stood in is then cancelled.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

namespace user {

// Low-level input at screen coordinates, delivered as the window system would deliver it
// (capture, hit testing, disabled windows receive nothing, double clicks by time and place).
WIN_API void MouseDown(POINT screen);
WIN_API void MouseMove(POINT screen);
WIN_API void MouseUp(POINT screen);
WIN_API void Wheel(POINT screen, int delta);
// A key to the focus window: key down, the character (when ch is not 0), key up. While a menu
// is open the key goes to it; with Alt held, or F10, it opens the menu bar's menus.
WIN_API void KeyPress(UINT vk, char ch = 0);
// Holding and releasing a key: Shift, Control and Alt, held around KeyPress, make Ctrl+O and
// Alt+F; Alt pressed and released alone gives the menu bar the keyboard.
WIN_API void KeyDown(UINT vk);
WIN_API void KeyUp(UINT vk);

// Finding things. Titles and class names compare exactly; the topmost match wins.
WIN_API HWND FindWindowByTitle(std::string_view title);
WIN_API HWND FindWindowByClass(std::string_view className);
WIN_API HWND FindTopMessageBox();
// The descendant of window with that control identifier.
WIN_API HWND FindControl(HWND window, int id);

// Acting. Each returns false (doing nothing) when the window is missing, hidden or disabled.
WIN_API bool Click(HWND window);  // a single click in the middle
WIN_API bool ClickAt(HWND window, POINT client);
WIN_API bool DoubleClickAt(HWND window, POINT client);
// Press at from, move to to in steps, release; points are window client coordinates.
WIN_API bool Drag(HWND window, POINT from, POINT to, int steps = 4);
// Typing: Type puts the caret at the end first, ReplaceText selects all and types over it.
WIN_API bool Type(HWND edit, std::string_view text);
WIN_API bool ReplaceText(HWND edit, std::string_view text);
// Picks a list entry by its text or index, as a person choosing from the list would.
WIN_API bool Choose(HWND combo, std::string_view entry);
WIN_API bool ChooseIndex(HWND combo, int index);
WIN_API void PressEnter();
WIN_API void PressEscape();

// Choosing from a window's menu bar as a person does: a click on the menu's title, then on
// each item of the path ("File", "Open..."; labels without '&' and accelerator text). False,
// with the menu closed, when an item is missing or disabled.
WIN_API bool ChooseMenu(HWND window, const std::vector<std::string>& path);
// The same in a menu that is open already (a TrackPopupMenu's): a click on each item.
WIN_API bool ChooseOpenMenuItem(const std::vector<std::string>& path);

// Reading.
WIN_API std::string Text(HWND window);
WIN_API int CheckState(HWND button);  // BST_UNCHECKED, BST_CHECKED
WIN_API int Selection(HWND combo);    // the selected index, -1 for none
// The texts a window's last paint drew, in drawing order, each with the point it was drawn
// at (client coordinates); the window's own pending paint is done first.
struct PaintedText {
    POINT at;
    std::string text;
};
WIN_API std::vector<PaintedText> PaintedTexts(HWND window);

}  // namespace user

// A message box as the user saw it.
struct MessageBoxRecord {
    std::string caption;
    std::string text;
    UINT type = 0;
    int answer = 0;  // 0 while it is open
};
WIN_API const std::vector<MessageBoxRecord>& MessageBoxLog();
WIN_API void ClearMessageBoxLog();
// Called for every message box when it appears (the command line prints them).
WIN_API void SetMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer);

class WIN_API Script {
  public:
    enum class Result { Done, Waiting, Failed };
    // A step acts on the window the last wait found ("current"); problem explains a failure.
    using StepFn = std::function<Result(Script& script, std::string& problem)>;

    // The one script of the process, which modal loops consult.
    static Script& Get();

    // Waits: the step is done once such a window is visible; it becomes the current window.
    Script& waitForWindow(std::string title);
    Script& waitForClass(std::string className);
    Script& waitForMessageBox();
    // Actions on controls of the current window.
    Script& click(int id);
    // Chooses from the current window's menu bar, as user::ChooseMenu does.
    Script& chooseMenu(std::vector<std::string> path);
    Script& type(int id, std::string text);
    Script& replaceText(int id, std::string text);
    Script& choose(int id, std::string entry);
    Script& chooseIndex(int id, int index);
    Script& pressEnter();
    Script& pressEscape();
    Script& readText(int id, std::string* out);
    Script& readCheck(int id, int* out);
    Script& expectText(int id, std::string expected);
    Script& expectCheck(int id, int expected);
    // Waits for a message box, keeps its text (when out is given) and presses a button.
    Script& answerMessageBox(int button, std::string* text = nullptr);
    Script& advanceClock(DWORD ms);
    Script& saveDesktopPng(std::string path);
    Script& saveWindowPng(std::string path);
    Script& step(std::string description, StepFn fn);

    // Message boxes that no step answers are answered with their default button (the
    // command line's "answered with their only button"). Off by default.
    void setAutoAnswerMessageBoxes(bool on) { autoAnswer_ = on; }
    // Where failures are reported as they happen; the default prints on standard error.
    void setErrorSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

    HWND current() const { return current_; }
    void setCurrent(HWND hwnd) { current_ = hwnd; }
    size_t pending() const { return steps_.size(); }
    const std::vector<std::string>& errors() const { return errors_; }
    bool failed() const { return !errors_.empty(); }
    // Forgets steps, errors, the current window and the settings above.
    void reset();

    // Runs queued steps now, outside any modal loop; a step that waits there fails.
    bool runPending();

    // For modal loops: run the next step; false when no step could make progress.
    bool runIdle(HWND modal);
    // For modal loops: nothing can happen any more; records why and returns the result the
    // loop should end with.
    int stuck(HWND modal);

  private:
    struct Step {
        std::string description;
        StepFn fn;
    };
    void fail(const std::string& message);

    std::deque<Step> steps_;
    std::vector<std::string> errors_;
    std::function<void(const std::string&)> sink_;
    HWND current_ = nullptr;
    bool autoAnswer_ = false;
    int executed_ = 0;
};
