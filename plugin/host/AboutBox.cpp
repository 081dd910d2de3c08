#include "plugin/host/AboutBox.h"

#include "platform/mfc/Dialog.h"
#include "plugin/host/HostServices.h"
#include "plugin/resources/DialogTemplates.h"

namespace {

// With no buttons, Enter and Escape close it through the dialog's standard OK and Cancel.
class AboutBox : public CDialog {
  public:
    AboutBox() {
        HWND owner = hostServices().mainWindow;
        InitModalIndirect(&aboutBoxTemplate(),
                          owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
    }
};

}  // namespace

void showAboutBox() {
    AboutBox box;
    box.DoModal();
}
