/*
 * Runs the page choice as three separate one-button radio groups plus two page numbers, all held
 * in public members. UpdateData(TRUE) reads the controls into those members through
 * DoDataExchange, and UpdateData(FALSE) writes them back. The buttons are not grouped with each
 * other, so choose sets all three states at once to keep exactly one at 0. The caller reads the
 * members after DoModal has returned IDOK.
 */
#include "plugin/batch/PageRangeDialog.h"

#include <string>

#include "platform/mfc/Afx.h"
#include "platform/mfc/DataExchange.h"
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/settings/PreferencesDialog.h"

BEGIN_MESSAGE_MAP(PageRangeDialog, CDialog)
ON_BN_CLICKED(ids::kAll, onAll)
ON_BN_CLICKED(ids::kCurrentPage, onCurrentPage)
ON_BN_CLICKED(ids::kPages, onPages)
ON_EN_CHANGE(ids::kFromPage, onPageNumberChanged)
ON_EN_CHANGE(ids::kToPage, onPageNumberChanged)
ON_BN_CLICKED(ids::kOptions, onOptions)
END_MESSAGE_MAP()

PageRangeDialog::PageRangeDialog(std::uint32_t count) : pageCount(count) {
    InitModalIndirect(&pageRangeTemplate());
}

void PageRangeDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, ids::kToPage, toEdit);
    DDX_Control(dx, ids::kFromPage, fromEdit);
    DDX_Text(dx, ids::kFromPage, fromPage);
    DDX_Text(dx, ids::kToPage, toPage);
    DDX_Radio(dx, ids::kAll, allState);
    DDX_Radio(dx, ids::kCurrentPage, currentState);
    DDX_Radio(dx, ids::kPages, pagesState);
}

BOOL PageRangeDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The defaults are the whole document, 1 to pageCount, with "All" chosen. They are set after
    // the base call and need the UpdateData(FALSE) below to reach the controls.
    fromPage = 1;
    toPage = static_cast<std::int32_t>(pageCount);
    allState = 0;
    currentState = 1;
    pagesState = 1;
    UpdateData(FALSE);
    return TRUE;
}

void PageRangeDialog::choose(std::int32_t all, std::int32_t current, std::int32_t pages) {
    allState = all;
    currentState = current;
    pagesState = pages;
    // This writes the page numbers too, from the members and not from the edits. They are current
    // because each edit change has already been read by onPageNumberChanged.
    UpdateData(FALSE);
}

void PageRangeDialog::onAll() {
    choose(0, 1, 1);
}

void PageRangeDialog::onCurrentPage() {
    choose(1, 0, 1);
}

void PageRangeDialog::onPages() {
    choose(1, 1, 0);
}

// Typing a page number chooses "Pages". Writing the numbers back replaces the text by the
// number just read, or by the last accepted one when the text was not a number.
void PageRangeDialog::onPageNumberChanged() {
    UpdateData(TRUE);
    choose(1, 1, 0);
}

void PageRangeDialog::onOptions() {
    PreferencesDialog preferences;
    preferences.DoModal();  // it stores the settings itself on OK
}

void PageRangeDialog::rejectRange(const std::string& message, CEdit& edit) {
    AfxMessageBox(message, MB_OK);
    edit.SetSel(0, -1);
}

void PageRangeDialog::OnOK() {
    UpdateData(TRUE);
    // The numbers matter only for "Pages"; with the other two choices a bad range does not keep
    // the dialog open.
    if (pagesState == 0) {
        // Unsigned comparisons, so that a negative number is out of range too.
        const auto from = static_cast<std::uint32_t>(fromPage);
        const auto to = static_cast<std::uint32_t>(toPage);
        const std::string count = std::to_string(pageCount);
        if (from > pageCount || from < 1) {
            rejectRange("Please select an integer between 1 and " + count + ".", fromEdit);
            return;
        }
        // With 10 pages and From 4, a To of 3 or 11 is refused and 4 is accepted as a single page.
        // A To of -1 becomes 4294967295 and is refused as well.
        if (to < from || to > pageCount) {
            rejectRange("Please select an integer between " + std::to_string(fromPage) + " and " +
                            count + ".",
                        toEdit);
            // Returning before CDialog::OnOK keeps the dialog open for a correction.
            return;
        }
    }
    CDialog::OnOK();
}
