// When the thumbnail panel draws thumbnails: always, never, or only for images whose data is
// smaller than a limit in KB or MB. OK stores the choice in Settings; the panel applies it at
// its next refill.
#pragma once

#include <cstdint>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

class ThumbnailPrefsDialog : public CDialog {
  public:
    explicit ThumbnailPrefsDialog(CWnd* parent);

    CComboBox unitList;
    CEdit limitEdit;
    // Each bound to one button as a group of its own: 0 checked, anything else unchecked.
    std::int32_t dontShowMark = -1;
    std::int32_t showMark = -1;
    std::int32_t lessThanMark = -1;
    std::int32_t limit = 0;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

  private:
    void OnShow();
    void OnDontShow();
    void OnLessThan();
    // Checks exactly the one button given (or none) and enables the limit with the third.
    void choose(int buttonId);

    DECLARE_MESSAGE_MAP()
};
