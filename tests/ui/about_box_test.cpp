// The About box of the real vantrel.exe: opened from the main window's
// About button, closed every way a user would.
#include "program_fixture.h"

#include "build_date.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using AboutBox = ProgramTest;

const int ICON_STATIC_ID = 110;
const size_t DATE_LENGTH = 10;  // YYYY-MM-DD

// The date the build wrote at the end of its build line: the one text of
// the box that is not fixed.
std::string BuildDate()
{
    std::string line = VANTREL_BUILD_LINE;
    return line.substr(line.size() - DATE_LENGTH);
}

HWND OpenAboutBox(const RunningProgram &program)
{
    ClickControl(program.window, IDC_ABOUT);
    HWND box = NULL;
    WaitUntil([&] { return (box = FindOwnedDialog(program.window)) != NULL; });
    return box;
}

std::vector<std::string> StaticTexts(HWND box)
{
    std::vector<std::string> texts;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[16] = "";
        GetClassNameA(child, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") == 0 && GetDlgCtrlID(child) != ICON_STATIC_ID)
            texts.push_back(WindowText(child));
    }
    return texts;
}

TEST_F(AboutBox, OpensCentredAndModalWithTheFocusOnExit)
{
    // Wherever the main window stands, the box opens in the middle.
    SetWindowPos(program.window, NULL, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND box = OpenAboutBox(program);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), "    About Vantrel");
    RECT frame;
    GetWindowRect(box, &frame);
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) + frame.left - frame.right) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) + frame.top - frame.bottom) / 2);

    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow(box) == GetDlgItem(box, IDCANCEL); }));
    EXPECT_FALSE(IsWindowEnabled(program.window));
    EXPECT_NE(SendMessageA(GetDlgItem(box, ICON_STATIC_ID), STM_GETICON, 0, 0), 0);

    ASSERT_TRUE(std::regex_match(BuildDate(), std::regex("20[0-9]{2}-[0-9]{2}-[0-9]{2}"))) << BuildDate();
    const std::vector<std::string> shown = {
        "Copyright (C) 2026 Vantrel",
        "Build: " + BuildDate(),
        "All rights reserved.",
        "This program is freeware.",
        "The source lives in the",
        "Vantrel project repository",
        "Circuit: the classic bridged-T diplexer",
    };
    EXPECT_EQ(StaticTexts(box), shown);
}

TEST_F(AboutBox, ClosesEveryWayAndOpensAgainTheSame)
{
    const struct {
        const char *way;
        void (*close)(HWND box);
    } ways[] = {
        {"Exit button", [](HWND box) { ClickControl(box, IDCANCEL); }},
        {"Esc key", [](HWND) { PressKey(VK_ESCAPE); }},
        {"close button", [](HWND box) { ClickCloseButton(box); }},
        {"Exit button again", [](HWND box) { ClickControl(box, IDCANCEL); }},
    };
    for (const auto &way : ways) {
        HWND box = OpenAboutBox(program);
        ASSERT_NE(box, nullptr) << way.way;
        ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(box) == GetDlgItem(box, IDCANCEL); })) << way.way;
        EXPECT_EQ(WindowText(box), "    About Vantrel");
        way.close(box);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << way.way;
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.window); })) << way.way;
        EXPECT_TRUE(Shows("0.88 uH", "353.7 pF"));
    }
    // The program is still running and still calculates.
    ReplaceEntryText(program.window, IDC_FREQUENCY, "28");
    ClickControl(program.window, IDC_CALCULATE);
    EXPECT_TRUE(WaitUntil([&] { return Shows("0.28 uH", "113.7 pF"); }));
}

}  // namespace
