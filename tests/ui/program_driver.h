// Drives the real vantrel.exe from outside, as a user would: starts it,
// types and clicks through the system's input queue, reads what its
// windows show and captures what is on the screen.
#ifndef VANTREL_TESTS_E2E_PROGRAM_DRIVER_H
#define VANTREL_TESTS_E2E_PROGRAM_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct RunningProgram {
    PROCESS_INFORMATION process;
    HWND window;
};

// The exe the tests drive: vantrel.exe beside the tests' own folder.
std::string ProgramPath();

// Starts the program and waits until its main window shows its first values.
// The arguments and the show state are what a shortcut could pass; the
// program should ignore the first and honour the second.
bool StartProgram(RunningProgram *program, const char *arguments = "", int show = -1);
// Waits for the process to end; returns its exit code, or -1 on time-out
// (the process is then killed).
int WaitForExit(RunningProgram *program);
void KillProgram(RunningProgram *program);

bool WaitUntil(const std::function<bool()> &condition, DWORD milliseconds = 5000);

std::string WindowText(HWND window);
std::string ControlText(HWND dialog, int id);
HWND FocusedWindow(HWND window);

void PressKey(WORD key);
void TypeText(const char *text);
// A key pressed while VK_CONTROL, VK_MENU (Alt) or VK_SHIFT is held.
void PressKeyWith(WORD modifier, WORD key);
void ClickAt(POINT screen);
void ClickControl(HWND dialog, int id);
// Clicks the caption's close button of a window.
void ClickCloseButton(HWND window);
// Selects the whole entry from the keyboard and types over it.
void ReplaceEntryText(HWND dialog, int entry_id, const char *text);
void PutTextOnClipboard(const char *text);

// The first dialog box owned by the window, such as its message box.
HWND FindOwnedDialog(HWND owner);

// Pixels of a window's client area as they are on the screen, 0xRRGGBB.
struct Capture {
    int width;
    int height;
    std::vector<unsigned> pixels;
    unsigned At(int x, int y) const { return pixels[(size_t)(y * width + x)]; }
};
Capture CaptureClientArea(HWND window);
// Whether two captures agree on the window's own painting: the ground, the
// border and the picture, leaving out the child controls.
bool SamePainting(const Capture &a, const Capture &b, HWND window);

#endif
