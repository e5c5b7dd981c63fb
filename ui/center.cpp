// Both windows open in the middle of the screen, wherever they were made.
#include "app.h"

void CenterOnScreen(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    int screen_width = GetSystemMetrics(SM_CXSCREEN);
    int screen_height = GetSystemMetrics(SM_CYSCREEN);
    int x = (screen_width + frame.left - frame.right) / 2;
    int y = (screen_height + frame.top - frame.bottom) / 2;
    SetWindowPos(window, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
