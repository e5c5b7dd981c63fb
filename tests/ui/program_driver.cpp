#include "program_driver.h"

const DWORD START_TIMEOUT_MS = 15000;
const DWORD EXIT_TIMEOUT_MS = 10000;
const DWORD POLL_MS = 10;
const int IDC_CAPACITANCE_FIELD = 1037;

std::string ProgramPath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, sizeof path);
    std::string dir(path);
    dir = dir.substr(0, dir.find_last_of('\\'));
    return dir.substr(0, dir.find_last_of('\\')) + "\\vantrel.exe";
}

bool WaitUntil(const std::function<bool()> &condition, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > milliseconds)
            return false;
        Sleep(POLL_MS);
    }
    return true;
}

struct WindowSearch {
    DWORD process_id;
    HWND found;
};

static BOOL CALLBACK MatchMainWindow(HWND window, LPARAM lParam)
{
    WindowSearch *search = (WindowSearch *)lParam;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[16] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (pid == search->process_id && lstrcmpA(cls, "kelp") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

bool StartProgram(RunningProgram *program, const char *arguments, int show)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (show >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = (WORD)show;
    }
    std::string command = "\"" + ProgramPath() + "\" " + arguments;
    program->window = NULL;
    if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &program->process))
        return false;
    WaitForInputIdle(program->process.hProcess, START_TIMEOUT_MS);
    bool shown = WaitUntil([&] {
        WindowSearch search = {program->process.dwProcessId, NULL};
        EnumWindows(MatchMainWindow, (LPARAM)&search);
        program->window = search.found;
        return search.found != NULL && !ControlText(search.found, IDC_CAPACITANCE_FIELD).empty();
    }, START_TIMEOUT_MS);
    if (shown)
        SetForegroundWindow(program->window);
    return shown;
}

int WaitForExit(RunningProgram *program)
{
    int code = -1;
    if (WaitForSingleObject(program->process.hProcess, EXIT_TIMEOUT_MS) == WAIT_OBJECT_0) {
        DWORD exit_code = 0;
        GetExitCodeProcess(program->process.hProcess, &exit_code);
        code = (int)exit_code;
    }
    KillProgram(program);
    return code;
}

void KillProgram(RunningProgram *program)
{
    if (program->process.hProcess == NULL)
        return;
    if (WaitForSingleObject(program->process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(program->process.hProcess, 1);
        WaitForSingleObject(program->process.hProcess, EXIT_TIMEOUT_MS);
    }
    CloseHandle(program->process.hThread);
    CloseHandle(program->process.hProcess);
    program->process.hProcess = NULL;
}

std::string WindowText(HWND window)
{
    char text[256] = "";
    DWORD_PTR ignored;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &ignored);
    return text;
}

std::string ControlText(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

HWND FocusedWindow(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &info);
    return info.hwndFocus;
}

static void SendKey(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = (WORD)MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// Input is queued for the program's thread; give it time to arrive.
static void LetInputArrive()
{
    Sleep(30);
}

void PressKey(WORD key)
{
    SendKey(key, false);
    SendKey(key, true);
    LetInputArrive();
}

void PressKeyWith(WORD modifier, WORD key)
{
    SendKey(modifier, false);
    SendKey(key, false);
    SendKey(key, true);
    SendKey(modifier, true);
    LetInputArrive();
}

void TypeText(const char *text)
{
    for (; *text; ++text) {
        SHORT scan = VkKeyScanA(*text);
        bool shift = (scan >> 8) & 1;
        if (shift)
            SendKey(VK_SHIFT, false);
        SendKey((WORD)(scan & 0xFF), false);
        SendKey((WORD)(scan & 0xFF), true);
        if (shift)
            SendKey(VK_SHIFT, true);
    }
    LetInputArrive();
}

void ClickAt(POINT screen)
{
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT &input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = (LONG)((screen.x * 65535 + width / 2) / (width - 1));
        input.mi.dy = (LONG)((screen.y * 65535 + height / 2) / (height - 1));
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &inputs[0], sizeof(INPUT));
    LetInputArrive();
    SendInput(2, &inputs[1], sizeof(INPUT));
    LetInputArrive();
}

void ClickControl(HWND dialog, int id)
{
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClickAt(centre);
}

void ClickCloseButton(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    for (int y = r.top; y < r.top + 40; ++y) {
        for (int x = r.right - 1; x > r.right - 60; --x) {
            DWORD_PTR hit = 0;
            SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &hit);
            if (hit == HTCLOSE) {
                // Aim at the middle of the button, not its edge.
                POINT centre = {x - 4, y + 4};
                ClickAt(centre);
                return;
            }
        }
    }
}

void ReplaceEntryText(HWND dialog, int entry_id, const char *text)
{
    ClickControl(dialog, entry_id);
    PressKey(VK_END);
    for (int i = 0; i < 12; ++i)
        PressKey(VK_BACK);
    TypeText(text);
}

void PutTextOnClipboard(const char *text)
{
    size_t size = strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(memory), text, size);
    GlobalUnlock(memory);
    OpenClipboard(NULL);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

struct OwnedSearch {
    HWND owner;
    HWND found;
};

static BOOL CALLBACK MatchOwnedDialog(HWND window, LPARAM lParam)
{
    OwnedSearch *search = (OwnedSearch *)lParam;
    char cls[16] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (GetWindow(window, GW_OWNER) == search->owner && lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindOwnedDialog(HWND owner)
{
    OwnedSearch search = {owner, NULL};
    EnumWindows(MatchOwnedDialog, (LPARAM)&search);
    return search.found;
}

Capture CaptureClientArea(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    Capture capture = {client.right, client.bottom, {}};

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = NULL;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, capture.width, capture.height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const unsigned *pixels = (const unsigned *)bits;
    capture.pixels.assign(pixels, pixels + capture.width * capture.height);
    for (unsigned &p : capture.pixels)
        p &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    return capture;
}

// Child controls draw themselves (the entry's caret blinks), so only the
// ground, the border and the picture are compared.
bool SamePainting(const Capture &a, const Capture &b, HWND window)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    std::vector<RECT> controls;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(NULL, window, (POINT *)&r, 2);
        controls.push_back(r);
    }
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            POINT p = {x, y};
            bool on_control = false;
            for (const RECT &r : controls)
                on_control = on_control || PtInRect(&r, p);
            if (!on_control && a.At(x, y) != b.At(x, y))
                return false;
        }
    }
    return true;
}

