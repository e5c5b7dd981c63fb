// Watches for message boxes opened on this thread, records what each one
// showed and dismisses it with its OK button, the way a user would.
#ifndef VANTREL_TESTS_MESSAGE_BOX_WATCH_H
#define VANTREL_TESTS_MESSAGE_BOX_WATCH_H

#include <windows.h>

#include <string>
#include <vector>

struct SeenMessageBox {
    HWND window;
    std::string caption;
    std::string text;
    HWND owner;
    bool owner_enabled;
    bool exclamation_icon;
    std::vector<int> buttons;  // control ids of the buttons it shows
};

// Start before the code that may open a box; Stop returns what was seen.
void StartWatchingMessageBoxes(HWND owner_to_check);
std::vector<SeenMessageBox> StopWatchingMessageBoxes();

#endif
