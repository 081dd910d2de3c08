#include "plugin/settings/TiffOptionsDialog.h"

#include "platform/mfc/DataExchange.h"
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/settings/Settings.h"

TiffOptionsDialog::TiffOptionsDialog(CWnd* parent)
    // A stored value other than 0 or 1 (from a foreign settings file) would check neither
    // button; like every reader of byte orders, take anything but 0 as Macintosh.
    : byteOrder(settings().saveTiffByteOrder == 0 ? 0 : 1),
      thumbnail(settings().saveTiffThumbnail) {
    InitModalIndirect(&tiffOptionsTemplate(), parent);
}

void TiffOptionsDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Radio(dx, ids::kTiffIbmPc, byteOrder);
    DDX_Check(dx, ids::kTiffThumbnail, thumbnail);
}

void TiffOptionsDialog::OnOK() {
    UpdateData(TRUE);
    Settings& s = settings();
    s.saveTiffByteOrder = byteOrder;
    s.saveTiffThumbnail = thumbnail;
    EndDialog(IDOK);
}
