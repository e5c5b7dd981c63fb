// ReadFrequency and CalculateDiplexer on a real window with the real
// warning box, under the window system the program runs on.
#include "calc/diplexer.h"
#include "message_box_watch.h"
#include "res/resource.h"
#include "ui/app.h"

#include <gtest/gtest.h>

#include <string>

HINSTANCE AppInstance;
HWND MainWindow;

namespace {

const int IDD_CALCULATION_TEST = 200;

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

std::string ControlText(int id)
{
    char text[64] = "";
    GetDlgItemTextA(MainWindow, id, text, sizeof text);
    return text;
}

class CalculationWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppInstance = GetModuleHandleA(NULL);
        MainWindow = CreateDialogParamA(AppInstance, MAKEINTRESOURCEA(IDD_CALCULATION_TEST), NULL, PlainDialogProc, 0);
        ASSERT_NE(MainWindow, nullptr);
        ShowWindow(MainWindow, SW_SHOW);
        SetDlgItemTextA(MainWindow, IDC_INDUCTANCE, "old");
        SetDlgItemTextA(MainWindow, IDC_CAPACITANCE, "old");
    }
    void TearDown() override { DestroyWindow(MainWindow); }

    std::vector<SeenMessageBox> Calculate(const char *entry)
    {
        SetDlgItemTextA(MainWindow, IDC_FREQUENCY, entry);
        StartWatchingMessageBoxes(MainWindow);
        CalculateDiplexer();
        return StopWatchingMessageBoxes();
    }
};

TEST_F(CalculationWindow, ShowsBothValuesForAnAcceptedEntry)
{
    EXPECT_TRUE(Calculate("14").empty());
    EXPECT_EQ(ControlText(IDC_INDUCTANCE), "0.57 uH");
    EXPECT_EQ(ControlText(IDC_CAPACITANCE), "227.4 pF");
    EXPECT_EQ(ControlText(IDC_FREQUENCY), "14");
}

TEST_F(CalculationWindow, WarnsAndClearsForARefusedEntry)
{
    const char *refused[] = {"60", "0.09", "", ".", "abc", "-1", "0"};
    for (const char *entry : refused) {
        std::vector<SeenMessageBox> boxes = Calculate(entry);
        ASSERT_EQ(boxes.size(), 1u) << entry;
        const SeenMessageBox &box = boxes[0];
        EXPECT_EQ(box.caption, "Input Error");
        EXPECT_EQ(box.text, "Inductance out of Range\r\n(0.1 - 54 uH)");
        EXPECT_EQ(box.owner, MainWindow);
        EXPECT_FALSE(box.owner_enabled) << "the box must be modal to the window";
        EXPECT_TRUE(box.exclamation_icon);
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});

        EXPECT_TRUE(IsWindowEnabled(MainWindow));
        EXPECT_EQ(ControlText(IDC_INDUCTANCE), "") << entry;
        EXPECT_EQ(ControlText(IDC_CAPACITANCE), "") << entry;
        EXPECT_EQ(ControlText(IDC_FREQUENCY), "9.0") << entry;
    }
    EXPECT_TRUE(Calculate("9.0").empty());
    EXPECT_EQ(ControlText(IDC_INDUCTANCE), "0.88 uH");
    EXPECT_EQ(ControlText(IDC_CAPACITANCE), "353.7 pF");
}

TEST_F(CalculationWindow, ReadsAtMostNineCharacters)
{
    EXPECT_TRUE(Calculate("      7.5").empty());
    EXPECT_EQ(ControlText(IDC_INDUCTANCE), "1.06 uH");
    // The tenth character, the 7, is never read, so nothing is left.
    EXPECT_EQ(Calculate("         7").size(), 1u);
    EXPECT_EQ(ControlText(IDC_FREQUENCY), "9.0");
}

}  // namespace

namespace {

// Dialogs in "System" 6 must lay out as on Windows, where System is a
// raster font of 8 x 16 pixels: otherwise controls cover the picture.
TEST_F(CalculationWindow, LaysOutWithTheRasterSystemFont)
{
    RECT units = {0, 0, 4, 8};
    MapDialogRect(MainWindow, &units);
    EXPECT_EQ(units.right, 8);
    EXPECT_EQ(units.bottom, 16);
}

}  // namespace
