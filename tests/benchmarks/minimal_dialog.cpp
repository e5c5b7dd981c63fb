// The yardstick for start-up time: the least a dialog program built with
// the same toolchain and flags does before it shows a text.
#include <windows.h>

const int IDD_MINIMAL = 1;
const int IDC_READY = 100;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    HWND window = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_MINIMAL), NULL, NULL, 0);
    if (window == NULL)
        return 0;
    ShowWindow(window, show);
    SetDlgItemTextA(window, IDC_READY, "ready");
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        if (!IsDialogMessageA(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return 0;
}
