// Finds the Vantrel main window however it was started (by a launcher, a
// desktop entry), prints what it shows, then closes it as the caption's
// close button would:
//   window_probe     prints caption, entry, inductance and capacitance
// Exits 1 when no main window with values shows within a minute.
#include "res/resource.h"

#include <windows.h>

#include <stdio.h>

const DWORD PROBE_TIMEOUT_MS = 60000;
const DWORD POLL_MS = 100;

static void PrintText(const char *label, HWND window)
{
    // Another process's edit control answers only WM_GETTEXT itself.
    char text[64] = "";
    SendMessageA(window, WM_GETTEXT, sizeof text, (LPARAM)text);
    printf("%s: %s\n", label, text);
}

int main()
{
    HWND window = NULL;
    char values[64] = "";
    for (DWORD waited = 0; waited < PROBE_TIMEOUT_MS; waited += POLL_MS) {
        window = FindWindowA("kelp", NULL);
        if (window && IsWindowVisible(window)) {
            GetDlgItemTextA(window, IDC_CAPACITANCE, values, sizeof values);
            if (values[0])
                break;
        }
        Sleep(POLL_MS);
    }
    if (!values[0]) {
        printf("no main window with values\n");
        return 1;
    }
    PrintText("caption", window);
    PrintText("entry", GetDlgItem(window, IDC_FREQUENCY));
    PrintText("inductance", GetDlgItem(window, IDC_INDUCTANCE));
    PrintText("capacitance", GetDlgItem(window, IDC_CAPACITANCE));
    fflush(stdout);
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
}
