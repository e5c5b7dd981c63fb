#include "message_box_watch.h"

namespace {

HHOOK Hook;
HWND WatchedOwner;
std::vector<SeenMessageBox> Seen;

std::string TextOf(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

BOOL CALLBACK RecordChild(HWND child, LPARAM lParam)
{
    SeenMessageBox *box = (SeenMessageBox *)lParam;
    char cls[32] = "";
    GetClassNameA(child, cls, sizeof cls);
    LONG style = GetWindowLongA(child, GWL_STYLE);
    if (lstrcmpiA(cls, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        HICON shown = (HICON)SendMessageA(child, STM_GETICON, 0, 0);
        box->exclamation_icon = shown != NULL && shown == LoadIconA(NULL, IDI_EXCLAMATION);
    } else if (lstrcmpiA(cls, "Static") == 0 && GetDlgCtrlID(child) == 0xFFFF) {
        box->text = TextOf(child);
    } else if (lstrcmpiA(cls, "Button") == 0 && (style & WS_VISIBLE)) {
        box->buttons.push_back(GetDlgCtrlID(child));
    }
    return TRUE;
}

LRESULT CALLBACK WatchProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND window = (HWND)wParam;
        char cls[32] = "";
        GetClassNameA(window, cls, sizeof cls);
        bool known = false;
        for (const SeenMessageBox &seen : Seen)
            known = known || seen.window == window;
        // A box may be activated more than once; its owner is a dialog too.
        if (lstrcmpA(cls, "#32770") == 0 && window != WatchedOwner && !known) {
            SeenMessageBox box;
            box.window = window;
            box.caption = TextOf(window);
            box.owner = GetWindow(window, GW_OWNER);
            box.owner_enabled = WatchedOwner != NULL && IsWindowEnabled(WatchedOwner);
            box.exclamation_icon = false;
            EnumChildWindows(window, RecordChild, (LPARAM)&box);
            Seen.push_back(box);
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(Hook, code, wParam, lParam);
}

}  // namespace

void StartWatchingMessageBoxes(HWND owner_to_check)
{
    Seen.clear();
    WatchedOwner = owner_to_check;
    Hook = SetWindowsHookExA(WH_CBT, WatchProc, NULL, GetCurrentThreadId());
}

std::vector<SeenMessageBox> StopWatchingMessageBoxes()
{
    UnhookWindowsHookEx(Hook);
    Hook = NULL;
    return Seen;
}
