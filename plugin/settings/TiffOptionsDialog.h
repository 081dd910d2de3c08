// "TIFF Options": byte order and thumbnail of one TIFF saved from the tool window. The caller
// reads byteOrder and thumbnail after OK; OK also stores them into Settings.
#pragma once

#include <cstdint>

#include "platform/mfc/Dialog.h"

class TiffOptionsDialog : public CDialog {
  public:
    explicit TiffOptionsDialog(CWnd* parent);

    std::int32_t byteOrder;  // index of the checked button: 0 IBM PC, 1 Macintosh
    std::int32_t thumbnail;  // the Thumbnail box, 0 or 1

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};
