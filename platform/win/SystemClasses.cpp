// The window classes the system provides: dialogs and the standard controls.
#include "platform/win/WinDialog.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Menu.h"

namespace winsys {

// Has to run before the first window of one of these classes is created, since creation looks the
// class up by name.
void RegisterSystemClasses() {
    struct Entry {
        const char* name;
        WNDPROC proc;
        UINT style;
        int background;  // system colour + 1, 0 for none
        LPCSTR cursor;
    };
    // Entries without CS_DBLCLKS, such as BUTTON, get the second press of a quick pair as an
    // ordinary button-down message. Entries with background 0 get no class brush.
    const Entry entries[] = {
        {kDialogClassName, DialogProc(), 0, COLOR_BTNFACE + 1, IDC_ARROW},
        {"BUTTON", ButtonProc(), CS_PARENTDC, 0, IDC_ARROW},
        {"EDIT", EditProc(), CS_PARENTDC | CS_DBLCLKS, 0, IDC_IBEAM},
        {"STATIC", StaticProc(), CS_PARENTDC, 0, IDC_ARROW},
        {"COMBOBOX", ComboProc(), CS_PARENTDC | CS_DBLCLKS, 0, IDC_ARROW},
        {"ComboLBox", ComboListProc(), 0, COLOR_WINDOW + 1, IDC_ARROW},
        {"LISTBOX", ListBoxProc(), CS_PARENTDC | CS_DBLCLKS, 0, IDC_ARROW},
        {kMenuClassName, MenuWindowProc(), 0, COLOR_MENU + 1, IDC_ARROW},
    };
    for (const Entry& e : entries) {
        WNDCLASSA wc{};
        wc.style = e.style;
        wc.lpfnWndProc = e.proc;
        wc.hCursor = LoadCursorA(nullptr, e.cursor);
        // Undoes the + 1 of the table, which exists so that system colour 0 can be told from no
        // background.
        wc.hbrBackground = e.background ? GetSysColorBrush(e.background - 1) : nullptr;
        wc.lpszClassName = e.name;
        RegisterClassA(&wc);
    }
}

}  // namespace winsys
