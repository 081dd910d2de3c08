// Class-library dialogs run modally by a script: message maps, data exchange with the integer
// prompt, and a script that waits for what never comes.
#include "PlatformTest.h"
#include "platform/mfc/AfxAll.h"

namespace {

// Runs class-library dialogs modally while a script plays the user. Each test queues its steps
// first, because DoModal and MessageBoxA return only once they have been answered, and afterwards
// checks the return value, the dialog's members, the message box log and the script's errors.
// NumberDialog is the main subject: its members are copied to the controls when it opens and back
// when OK is accepted. The remaining tests cover edit notifications, the wait cursor and dialogs
// found by resource id.
constexpr int kNumber = 1001, kOption = 1002, kChoice = 1003, kKind = 1004, kNudge = 1005;

class NumberDialog : public CDialog {
  public:
    NumberDialog() {
        // The template is a member because InitModalIndirect gets only its address and the dialog
        // is not created until DoModal.
        tmpl_ = MakeTemplate(
            "Number", 160, 80,
            {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 100, 5, 50, 14},
             {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 100, 22, 50, 14},
             {"EDIT", "", kNumber, WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 60, 14},
             {"BUTTON", "Option", kOption, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 5, 25, 60,
              10},
             {"BUTTON", "Choice", kChoice, BS_AUTOCHECKBOX | WS_GROUP | WS_VISIBLE, 0, 5, 40, 60,
              10},
             {"COMBOBOX", "", kKind, CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE | WS_TABSTOP, 0, 5,
              55, 60, 40},
             {"BUTTON", "Nudge", kNudge, WS_VISIBLE | WS_TABSTOP, 0, 100, 40, 50, 14}});
        InitModalIndirect(&tmpl_);
    }

    int number = 5;
    // -1 means that no button of the group is checked; otherwise the value is the checked button's
    // index within the group, so Option gives 0.
    int option = -1;
    int choice = 1;
    int kind = 1;
    int nudges = 0;
    CEdit edit;

  protected:
    // One function serves both directions: dx says whether members go to the controls or come
    // back. DDX_Control attaches edit to its window, which OnNudge relies on.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kNumber, edit);
        DDX_Text(dx, kNumber, number);
        DDX_Radio(dx, kOption, option);
        DDX_Check(dx, kChoice, choice);
        DDX_CBIndex(dx, kKind, kind);
    }
    // The entries have to be in the list before the base call, which runs the data exchange: kind
    // is 1, and an index can be selected only once it exists. CBS_SORT puts Adobe Photoshop at 0
    // and TIFF 6.0 at 1, against the order in which they are added.
    BOOL OnInitDialog() override {
        CWnd* combo = GetDlgItem(kKind);
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("TIFF 6.0"));
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Adobe Photoshop"));
        return CDialog::OnInitDialog();
    }
    void OnNudge() {
        ++nudges;
        edit.SetSel(0, -1);
    }

  private:
    DialogTemplate tmpl_;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NumberDialog, CDialog)
ON_BN_CLICKED(kNudge, OnNudge)
END_MESSAGE_MAP()

}  // namespace

TEST_F(PlatformTest, ScriptAnswersAModalDialogAndDataComesBack) {
    NumberDialog dlg;
    std::string shown;
    Script::Get()
        .waitForWindow("Number")
        .readText(kNumber, &shown)
        .expectCheck(kChoice, BST_CHECKED)
        .expectText(kKind, "TIFF 6.0")  // sorted: index 1 is "TIFF 6.0"
        .replaceText(kNumber, "42")
        .click(kOption)
        .click(kChoice)
        .choose(kKind, "Adobe Photoshop")
        .click(kNudge)
        .click(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(Script::Get().errors().empty()) << Script::Get().errors().front();
    EXPECT_EQ(shown, "5");
    EXPECT_EQ(dlg.number, 42);
    // Each result differs from its starting value: option goes from -1 to 0, choice from 1 to 0 by
    // one click on a checked box, and kind from 1 to 0.
    EXPECT_EQ(dlg.option, 0);
    EXPECT_EQ(dlg.choice, 0);
    EXPECT_EQ(dlg.kind, 0);
    EXPECT_EQ(dlg.nudges, 1);
    // Both wrappers have let go of their windows, so the dialog object can outlive the window it
    // showed.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.edit.m_hWnd, nullptr);
}

TEST_F(PlatformTest, NonNumericFieldShowsTheIntegerPromptAndKeepsTheDialogOpen) {
    NumberDialog dlg;
    std::string prompt;
    Script::Get()
        .waitForWindow("Number")
        .replaceText(kNumber, "")
        .pressEnter()
        .answerMessageBox(IDOK, &prompt)
        .waitForWindow("Number")
        .replaceText(kNumber, "12")
        .pressEnter();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(Script::Get().errors().empty()) << Script::Get().errors().front();
    EXPECT_EQ(prompt, kIntegerPrompt);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].answer, IDOK);
    EXPECT_EQ(dlg.number, 12);
}

TEST_F(PlatformTest, EscapeCancelsAModalDialogWithoutReadingIt) {
    NumberDialog dlg;
    Script::Get().waitForWindow("Number").replaceText(kNumber, "99").pressEscape();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The 99 stayed in the control: cancelling does not copy the controls back to the members.
    EXPECT_EQ(dlg.number, 5);
}

TEST_F(PlatformTest, AScriptWaitingForAnAbsentWindowFailsClearlyInsteadOfHanging) {
    NumberDialog dlg;
    Script::Get().waitForWindow("Somewhere Else").click(IDOK);
    // The failed wait cancels the dialog. Had the queued click on OK still run, the result would
    // be IDOK.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(Script::Get().errors().size(), 1u);
    const std::string& e = Script::Get().errors()[0];
    EXPECT_NE(e.find("wait for window \"Somewhere Else\""), std::string::npos) << e;
    // The message also names the window that was open, which tells a reader where the script got
    // stuck.
    EXPECT_NE(e.find("\"Number\""), std::string::npos) << e;

    // With no script at all the dialog is cancelled with its own message.
    Script::Get().reset();
    // The next error is expected, so an empty sink takes it; errors() still records it.
    Script::Get().setErrorSink([](const std::string&) {});
    NumberDialog second;
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    ASSERT_EQ(Script::Get().errors().size(), 1u);
    EXPECT_NE(Script::Get().errors()[0].find("no scripted step is left"), std::string::npos);
}

TEST_F(PlatformTest, MessageBoxesAreLoggedAndCanBeAnsweredAutomatically) {
    std::vector<std::string> seen;
    SetMessageBoxObserver([&](const MessageBoxRecord& r) { seen.push_back(r.text); });
    Script::Get().setAutoAnswerMessageBoxes(true);
    EXPECT_EQ(MessageBoxA(nullptr, "183", "Orlenta", MB_OK), IDOK);
    // A queued answer takes precedence over the automatic one, so the second box returns IDNO
    // while the first needed no step.
    Script::Get().answerMessageBox(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Replace?", "Confirm", MB_YESNO), IDNO);
    // The observer holds a reference to the local seen and must be removed before that goes out of
    // scope.
    SetMessageBoxObserver(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"183", "Replace?"}));
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(MessageBoxLog()[0].caption, "Orlenta");
    EXPECT_EQ(MessageBoxLog()[1].answer, IDNO);
    EXPECT_TRUE(Script::Get().errors().empty());
}

// Text set by the program sends no EN_CHANGE here, so code that sets an edit's text must do any
// follow-up work itself. Typing one character at the end sends exactly one.
TEST_F(PlatformTest, OnlyTheUsersEditsNotifyAChange) {
    struct Counter {
        int changes = 0;
    } counter;
    auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        if (m == WM_INITDIALOG)
            SetWindowLongPtrA(h, DWLP_USER, l);
        if (m == WM_COMMAND && HIWORD(w) == EN_CHANGE)
            ++reinterpret_cast<Counter*>(GetWindowLongPtrA(h, DWLP_USER))->changes;
        return m == WM_INITDIALOG;
    };
    DialogTemplate t =
        MakeTemplate("Changes", 100, 40,
                     {{"EDIT", "1", 9, WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 60, 14}});
    HWND dlg =
        CreateDialogIndirectParamA(nullptr, &t, nullptr, proc, reinterpret_cast<LPARAM>(&counter));
    ShowWindow(dlg, SW_SHOW);
    // A program writing its values back from a change handler does not call itself again.
    SetDlgItemTextA(dlg, 9, "10");
    EXPECT_EQ(counter.changes, 0);
    user::Type(GetDlgItem(dlg, 9), "5");
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(user::Text(GetDlgItem(dlg, 9)), "105");
    DestroyWindow(dlg);
}

TEST_F(PlatformTest, WaitCursorNestsAndRestoresTheCursorBefore) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    {
        CWaitCursor outer;
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
        {
            CWaitCursor inner;
            // Stands for code that changes the cursor during a long operation; Restore brings the
            // wait cursor back without changing the depth.
            SetCursor(arrow);
            inner.Restore();
            EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
        }
        // The end of inner takes the depth from 2 to 1 and leaves the wait cursor. Only the end of
        // outer puts the arrow back.
        EXPECT_EQ(AfxWaitCursorDepth(), 1);
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(AfxWaitCursorDepth(), 0);
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(PlatformTest, DialogFromARegisteredResourceUsesTheLibrarysResourceHandle) {
    // A made-up handle that serves only to tie the registered template to the resource handle set
    // below.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(0x5000);
    RegisterDialogResource(
        module, 129,
        MakeTemplate("From Resources", 100, 40,
                     {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 40, 20,
                       50, 14}}));
    AfxSetResourceHandle(module);
    CDialog dlg(129);
    Script::Get().waitForWindow("From Resources").pressEnter();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Clears the global handle for later tests as well. The same id 129 now finds no template, so
    // DoModal returns -1 without showing anything or needing a script step.
    AfxSetResourceHandle(nullptr);
    CDialog missing(129);
    EXPECT_EQ(missing.DoModal(), -1);
}
