// The About box of the real vantrel.exe: opened from the main window's
// About button, closed every way a user would.
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using AboutBox = ProgramTest;

const int ICON_STATIC_ID = 110;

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

    std::vector<std::string> texts = StaticTexts(box);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Copyright (C) 2026 Vantrel");
    EXPECT_TRUE(std::regex_match(texts[1], std::regex("Build: [0-9]{4}-[0-9]{2}-[0-9]{2}"))) << texts[1];
    EXPECT_EQ(texts[3], "This program is freeware.");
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
