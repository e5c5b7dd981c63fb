// Start-up and the message loop. The main window is a dialog template with
// a class of its own, run modeless by this loop rather than by the dialog
// manager, so MainWndProc sees all its messages.
#include "app.h"

#include "../calc/diplexer.h"
#include "../res/resource.h"

HINSTANCE AppInstance;
HWND MainWindow;

const int ENTRY_CHARACTER_LIMIT = 4;

ATOM RegisterMainClass(HINSTANCE instance)
{
    WNDCLASSEXA wc;
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.cbClsExtra = 0;
    // The dialog manager keeps its own data in a window it builds.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = MAIN_CLASS_NAME;
    wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    return RegisterClassExA(&wc);
}

HWND CreateMainWindow(HINSTANCE instance, int show)
{
    HWND window = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), NULL, NULL, 0);
    if (window == NULL)
        return NULL;
    CenterOnScreen(window);
    ShowWindow(window, show);
    return window;
}

// The values for the default frequency show from the start.
void InitFrequencyEntry()
{
    SendDlgItemMessageA(MainWindow, IDC_FREQUENCY, EM_LIMITTEXT, ENTRY_CHARACTER_LIMIT, 0);
    SetDlgItemTextA(MainWindow, IDC_FREQUENCY, DEFAULT_FREQUENCY_TEXT);
    CalculateDiplexer();
    FocusFrequencyEntry();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show)
{
    (void)command_line;
    AppInstance = instance;
    if (previous == NULL && RegisterMainClass(instance) == 0)
        return 0;
    MainWindow = CreateMainWindow(instance, show);
    if (MainWindow == NULL)
        return 0;
    InitFrequencyEntry();

    // The dialog keyboard handling turns Esc into the Exit command.
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        if (!IsDialogMessageA(MainWindow, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return (int)msg.wParam;
}
