// The main window procedure and its commands.
#include "app.h"

#include "../calc/diplexer.h"
#include "../res/resource.h"

void FocusFrequencyEntry()
{
    SetFocus(GetDlgItem(MainWindow, IDC_FREQUENCY));
}

// Only the buttons mean anything; the entry's notifications fall through.
void OnCommand(HWND window, int identifier, HWND control, UINT notification)
{
    (void)control;
    (void)notification;
    switch (identifier) {
    case IDCANCEL:
        PostQuitMessage(0);
        break;
    case IDC_CALCULATE:
        CalculateDiplexer();
        FocusFrequencyEntry();
        break;
    case IDC_ABOUT:
        DialogBoxParamA(AppInstance, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDlgProc, 0);
        break;
    }
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        PaintSchematic(window);
        return 0;
    case WM_COMMAND:
        OnCommand(window, LOWORD(wParam), (HWND)lParam, HIWORD(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
