// What the windowed front end shares: the two process-wide handles and the
// functions one window file calls in another.
#ifndef VANTREL_UI_APP_H
#define VANTREL_UI_APP_H

#include <windows.h>

// Written once in WinMain, read everywhere after.
extern HINSTANCE AppInstance;
extern HWND MainWindow;

const char MAIN_CLASS_NAME[] = "kelp";

ATOM RegisterMainClass(HINSTANCE instance);
HWND CreateMainWindow(HINSTANCE instance, int show);
void InitFrequencyEntry();
void FocusFrequencyEntry();

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OnCommand(HWND window, int identifier, HWND control, UINT notification);
void PaintSchematic(HWND window);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void CenterOnScreen(HWND window);

#endif
