// The calculation applied to the main window's controls: the only part of
// calc/ that talks to the window system.
#include "diplexer.h"

#include "../res/resource.h"
#include "../ui/app.h"

double ReadFrequency()
{
    char text[FREQUENCY_TEXT_CAPACITY] = "";
    HWND entry = GetDlgItem(MainWindow, IDC_FREQUENCY);
    SendMessageA(entry, WM_GETTEXT, FREQUENCY_TEXT_CAPACITY, (LPARAM)text);
    double frequency = ParseFrequencyText(text);
    if (!IsFrequencyAccepted(frequency)) {
        MessageBoxA(MainWindow, WARNING_TEXT, WARNING_CAPTION, MB_ICONEXCLAMATION | MB_OK);
        return INVALID_FREQUENCY;
    }
    return frequency;
}

void CalculateDiplexer()
{
    double frequency = ReadFrequency();
    if (frequency == INVALID_FREQUENCY) {
        // Only the entry gets its text back; the values wait for the next
        // Calculate.
        SetDlgItemTextA(MainWindow, IDC_INDUCTANCE, "");
        SetDlgItemTextA(MainWindow, IDC_CAPACITANCE, "");
        SetDlgItemTextA(MainWindow, IDC_FREQUENCY, DEFAULT_FREQUENCY_TEXT);
        return;
    }
    char inductance[VALUE_TEXT_CAPACITY];
    char capacitance[VALUE_TEXT_CAPACITY];
    FormatDiplexerValues(frequency, inductance, capacitance);
    SetDlgItemTextA(MainWindow, IDC_INDUCTANCE, inductance);
    SetDlgItemTextA(MainWindow, IDC_CAPACITANCE, capacitance);
}
