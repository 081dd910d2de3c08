/*
 * Moves the preferences between three places: Settings, the dialog's fields and its controls.
 * OnInitDialog loads Settings into the fields, DoDataExchange carries them to and from the
 * controls, and OnOK stores the result. The format list is the exception: its selection is set and
 * read directly.
 */
#include "plugin/settings/PreferencesDialog.h"

#include "platform/mfc/DataExchange.h"
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/settings/ChooseOutputFolder.h"
#include "plugin/settings/Settings.h"

namespace {

// The combo box is sorted, so these are the indexes whatever the order of adding.
constexpr int kTiffIndex = 1;

}  // namespace

BEGIN_MESSAGE_MAP(PreferencesDialog, CDialog)
ON_CBN_SELCHANGE(ids::kFileFormat, onFormatChanged)
ON_BN_CLICKED(ids::kIbmPc, onIbmPc)
ON_BN_CLICKED(ids::kMacintosh, onMacintosh)
ON_BN_CLICKED(ids::kBrowse, chooseOutputFolder)
END_MESSAGE_MAP()

PreferencesDialog::PreferencesDialog() {
    InitModalIndirect(&preferencesTemplate());
}

void PreferencesDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, ids::kFileFormat, formatList_);
    DDX_Text(dx, ids::kOutputFolder, folderText);
    DDX_Check(dx, ids::kThumbnail, thumbnail);
    DDX_Check(dx, ids::kMakeSubfolders, subfolders);
    DDX_Check(dx, ids::kImagesInForms, imagesInForms);
    DDX_Check(dx, ids::kInlineImages, inlineImages);
    DDX_Radio(dx, ids::kIbmPc, ibmPcState);
    DDX_Radio(dx, ids::kMacintosh, macintoshState);
}

BOOL PreferencesDialog::OnInitDialog() {
    const Settings& s = settings();
    folderText = s.outputFolder;
    subfolders = s.makeSubfolders;
    imagesInForms = s.extractForms;
    inlineImages = s.extractInline;
    thumbnail = s.embedThumbnail;
    // Anything but 0 is Macintosh: a stored -1 gives ibmPcState 1 (unchecked) and macintoshState 0
    // (checked).
    const bool macintosh = s.tiffByteOrder != 0;
    ibmPcState = macintosh ? 1 : 0;
    macintoshState = macintosh ? 0 : 1;
    // The fields must be filled before this call, and formatList_ can be used only after it, once
    // DoDataExchange has attached the control.
    CDialog::OnInitDialog();  // shows the values

    // Sorting puts "Adobe Photoshop" at 0 and "TIFF 6.0" at 1, which matches the numbering of
    // outputFormat.
    formatList_.AddString("TIFF 6.0");
    formatList_.AddString("Adobe Photoshop");
    formatList_.SetCurSel(s.outputFormat);  // an index with no entry leaves no selection
    if (s.outputFormat != kTiffIndex) {
        enableByteOrder(false);
    }
    return TRUE;
}

void PreferencesDialog::onFormatChanged() {
    enableByteOrder(formatList_.GetCurSel() == kTiffIndex);
}

void PreferencesDialog::enableByteOrder(bool enable) {
    GetDlgItem(ids::kIbmPc)->EnableWindow(enable);
    GetDlgItem(ids::kMacintosh)->EnableWindow(enable);
}

void PreferencesDialog::onIbmPc() {
    chooseByteOrder(true);
}

void PreferencesDialog::onMacintosh() {
    chooseByteOrder(false);
}

// The buttons are groups of one, so the system does not uncheck the other one.
void PreferencesDialog::chooseByteOrder(bool ibmPc) {
    // Reads all the controls first, because the UpdateData(FALSE) below rewrites them all and
    // would otherwise undo a folder typed or a box ticked since the last exchange.
    UpdateData(TRUE);
    ibmPcState = ibmPc ? 0 : 1;
    macintoshState = ibmPc ? 1 : 0;
    UpdateData(FALSE);
}

void PreferencesDialog::chooseOutputFolder() {
    const auto folder = browseForOutputFolder(m_hWnd);
    if (!folder) {
        return;  // cancelled, or an item without a file-system path: the folder stays
    }
    // Keeps the unsaved edits in the other controls, as in chooseByteOrder.
    UpdateData(TRUE);
    folderText = *folder;
    UpdateData(FALSE);
}

void PreferencesDialog::OnOK() {
    UpdateData(TRUE);
    Settings& s = settings();
    s.outputFolder = folderText;
    s.makeSubfolders = subfolders;
    s.extractForms = imagesInForms;
    s.extractInline = inlineImages;
    s.embedThumbnail = thumbnail;
    // An unchecked one-button group reads back as -1, so only 0 can be tested for.
    s.tiffByteOrder = ibmPcState == 0 ? 0 : -1;
    s.outputFormat = formatList_.GetCurSel();
    EndDialog(IDOK);
}
