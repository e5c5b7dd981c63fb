// The About box: a modal dialog whose one button, Exit, closes it.
#include "app.h"

#include "../res/resource.h"

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)LoadIconA(AppInstance, MAKEINTRESOURCEA(IDI_APP)));
        CenterOnScreen(dialog);
        // Let the dialog manager focus the first control, the Exit button.
        return TRUE;
    case WM_COMMAND:
        // Esc and the caption's close button arrive here as IDCANCEL too.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
