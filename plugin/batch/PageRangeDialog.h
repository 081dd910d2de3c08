// "Orlenta Process Current File": which pages a batch run extracts (all, the page being viewed,
// or From-To), with "Options..." for the preferences. It validates the range before OK closes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

class PageRangeDialog : public CDialog {
  public:
    explicit PageRangeDialog(std::uint32_t pageCount);

    std::uint32_t pageCount;
    CEdit toEdit;
    CEdit fromEdit;
    std::int32_t fromPage = 0;
    std::int32_t toPage = 0;
    // One-button radio groups: 0 when that button is chosen, anything else when it is not.
    std::int32_t allState = -1;
    std::int32_t currentState = -1;
    std::int32_t pagesState = -1;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

  private:
    void onAll();
    void onCurrentPage();
    void onPages();
    void onPageNumberChanged();
    void onOptions();
    // Sets the three choices (0 chosen, 1 not) and shows them with the page numbers.
    void choose(std::int32_t all, std::int32_t current, std::int32_t pages);
    // Shows message and selects the whole text of edit; the focus stays where it is.
    void rejectRange(const std::string& message, CEdit& edit);

    DECLARE_MESSAGE_MAP()
};
