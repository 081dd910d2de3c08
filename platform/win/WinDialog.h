// Dialogs from templates, the dialog manager's keyboard interface, and message boxes.
//
// A template is laid out in dialog units. Every dialog here is designed for "MS Sans Serif" 8,
// whose base units are fixed at 6 x 13 pixels: x pixels = x * 6 / 4, y pixels = y * 13 / 8.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"
#include "platform/win/WinUser.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// One control of a template. windowClass is "BUTTON", "EDIT", "STATIC" or "COMBOBOX" (or any
// registered class); WS_CHILD is implied.
struct DialogItemTemplate {
    std::string windowClass;
    std::string text;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string fontFace = "MS Sans Serif";
    WORD pointSize = 8;
    std::vector<DialogItemTemplate> items;
};

constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;
// The class of every dialog window, message boxes included.
inline constexpr const char* kDialogClassName = "#32770";

WIN_API HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* tmpl, HWND parent,
                                        DLGPROC proc, LPARAM initParam);
WIN_API INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* tmpl, HWND parent,
                                        DLGPROC proc, LPARAM initParam);
// The same from a template registered as a resource of instance.
WIN_API HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                                LPARAM initParam);
WIN_API INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                                LPARAM initParam);
WIN_API BOOL EndDialog(HWND dialog, INT_PTR result);
// Runs the messages of a dialog that was created and shown until EndDialog is called for it;
// disables nothing. Returns the result given to EndDialog.
WIN_API INT_PTR RunModalDialogLoop(HWND dialog);
WIN_API LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
WIN_API BOOL IsDialogMessageA(HWND dialog, MSG* msg);
WIN_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
WIN_API LONG GetDialogBaseUnits();
WIN_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
WIN_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

WIN_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
WIN_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
WIN_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
WIN_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
WIN_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
WIN_API UINT IsDlgButtonChecked(HWND dialog, int id);
WIN_API BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
WIN_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                    LPARAM lParam);

// Message boxes.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr UINT MB_ICONERROR = MB_ICONSTOP;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
// The text control of a message box, for those who read it back.
constexpr int kMessageBoxTextId = 0xFFFF;

WIN_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define CreateDialogParam CreateDialogParamA
#define DialogBoxParam DialogBoxParamA
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA
#define GetDlgItemText GetDlgItemTextA
#define SetDlgItemText SetDlgItemTextA
#define SendDlgItemMessage SendDlgItemMessageA
#define MessageBox MessageBoxA
