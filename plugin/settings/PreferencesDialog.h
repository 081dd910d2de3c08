// "Orlenta Preferences": the output options of batch extraction (folder, file format,
// thumbnail, TIFF byte order, per-page subfolders, images in forms and inline images). OK stores
// them into Settings, Cancel stores nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

class PreferencesDialog : public CDialog {
  public:
    PreferencesDialog();

    // The dialog's values. Each byte-order button is a one-button radio group: its state is 0
    // when it is checked.
    std::string folderText;
    std::int32_t thumbnail = 0;
    std::int32_t subfolders = 0;
    std::int32_t imagesInForms = 0;
    std::int32_t inlineImages = 0;
    std::int32_t ibmPcState = 1;
    std::int32_t macintoshState = 1;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The handler of "Browse...".
    void chooseOutputFolder();

  private:
    void onFormatChanged();
    void onIbmPc();
    void onMacintosh();
    void chooseByteOrder(bool ibmPc);
    void enableByteOrder(bool enable);

    CComboBox formatList_;

    DECLARE_MESSAGE_MAP()
};
