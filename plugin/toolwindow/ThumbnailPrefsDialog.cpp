#include "plugin/toolwindow/ThumbnailPrefsDialog.h"

#include <iterator>

#include "platform/mfc/DataExchange.h"
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/settings/Settings.h"

namespace {

constexpr int kNoButton = 0;

// clang-format off
// The button of each stored mode, in mode order.
constexpr int kModeButtons[] = {
    ids::kShowThumbnails,        // 0 always
    ids::kDontShowThumbnails,    // 1 never
    ids::kShowThumbnailsBelow,   // 2 below the limit
};
// clang-format on

}  // namespace

BEGIN_MESSAGE_MAP(ThumbnailPrefsDialog, CDialog)
ON_BN_CLICKED(ids::kShowThumbnails, OnShow)
ON_BN_CLICKED(ids::kDontShowThumbnails, OnDontShow)
ON_BN_CLICKED(ids::kShowThumbnailsBelow, OnLessThan)
END_MESSAGE_MAP()

ThumbnailPrefsDialog::ThumbnailPrefsDialog(CWnd* parent) {
    InitModalIndirect(&thumbnailPrefsTemplate(), parent);
}

void ThumbnailPrefsDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, ids::kThumbnailUnit, unitList);
    DDX_Control(dx, ids::kThumbnailLimit, limitEdit);
    DDX_Radio(dx, ids::kDontShowThumbnails, dontShowMark);
    DDX_Radio(dx, ids::kShowThumbnails, showMark);
    DDX_Radio(dx, ids::kShowThumbnailsBelow, lessThanMark);
    DDX_Text(dx, ids::kThumbnailLimit, limit);
}

BOOL ThumbnailPrefsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    const Settings& s = settings();
    const int mode = s.thumbnailMode;
    choose(mode < static_cast<int>(std::size(kModeButtons)) ? kModeButtons[mode] : kNoButton);
    showMark = mode == 0 ? 0 : -1;
    dontShowMark = mode == 1 ? 0 : -1;
    lessThanMark = mode == 2 ? 0 : -1;

    unitList.AddString("KB");
    unitList.AddString("MB");
    unitList.SetCurSel(s.thumbnailSizeUnit);
    limit = s.thumbnailSizeLimit;
    UpdateData(FALSE);
    return TRUE;
}

void ThumbnailPrefsDialog::choose(int buttonId) {
    for (int id : kModeButtons) {
        CheckDlgButton(id, id == buttonId ? BST_CHECKED : BST_UNCHECKED);
    }
    // With no button checked (a mode this dialog does not know) both stay usable.
    const BOOL limitApplies = buttonId == ids::kShowThumbnailsBelow || buttonId == kNoButton;
    limitEdit.EnableWindow(limitApplies);
    unitList.EnableWindow(limitApplies);
}

void ThumbnailPrefsDialog::OnShow() {
    choose(ids::kShowThumbnails);
}

void ThumbnailPrefsDialog::OnDontShow() {
    choose(ids::kDontShowThumbnails);
}

void ThumbnailPrefsDialog::OnLessThan() {
    choose(ids::kShowThumbnailsBelow);
}

void ThumbnailPrefsDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;  // the integer prompt was shown and the limit box has the focus
    }
    Settings& s = settings();
    if (showMark == 0) {
        s.thumbnailMode = 0;
    } else if (dontShowMark == 0) {
        s.thumbnailMode = 1;
    } else if (lessThanMark == 0) {
        s.thumbnailMode = 2;
    }
    s.thumbnailSizeLimit = limit;
    // A unit from a foreign settings file selects no entry; it is then kept as it was.
    if (const int unit = unitList.GetCurSel(); unit >= 0) {
        s.thumbnailSizeUnit = unit;
    }
    EndDialog(IDOK);
}
