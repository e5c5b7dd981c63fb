// The program's own window code, run inside this process: for what cannot
// be read from another process, the class's fields and the graphics
// objects the process holds while it repaints thousands of times (the
// window system has no per-process count to ask for here).
#include "program_driver.h"

#include "res/resource.h"
#include "ui/app.h"

#include <gtest/gtest.h>

namespace {

const int REPAINTS = 3000;

// Every live graphics object answers GetObjectType; a handle's low word
// alone names its slot in the table.
int LiveGraphicsObjects()
{
    int count = 0;
    for (UINT_PTR slot = 1; slot < 0x10000; ++slot)
        count += GetObjectType((HGDIOBJ)slot) != 0;
    return count;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class InProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AppInstance = GetModuleHandleA(NULL);
        ASSERT_NE(RegisterMainClass(AppInstance), 0);
    }
    void SetUp() override
    {
        MainWindow = CreateMainWindow(AppInstance, SW_SHOW);
        ASSERT_NE(MainWindow, nullptr);
        InitFrequencyEntry();
        PumpMessages();
    }
    void TearDown() override { DestroyWindow(MainWindow); }
};

TEST_F(InProcess, MainClassIsRegisteredAsSpecified)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(AppInstance, "kelp", &wc));
    EXPECT_EQ(wc.style, (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.lpfnWndProc, MainWndProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, DLGWINDOWEXTRA);
    // The icon is shared, so loading it again gives the same handle; a class
    // without a small icon would get one made from the big icon instead.
    HICON icon = LoadIconA(AppInstance, MAKEINTRESOURCEA(IDI_APP));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(wc.hIcon, icon);
    EXPECT_EQ(wc.hIconSm, icon);
    EXPECT_EQ(wc.hCursor, LoadCursorA(NULL, IDC_ARROW));
    EXPECT_EQ(wc.hbrBackground, (HBRUSH)(COLOR_WINDOW + 1));
    EXPECT_EQ(wc.lpszMenuName, nullptr);
}

TEST_F(InProcess, RepaintingHoldsNoGraphicsObjects)
{
    Capture first = CaptureClientArea(MainWindow);
    int before = LiveGraphicsObjects();
    ASSERT_GT(before, 10) << "the count sees not even the stock objects";
    for (int i = 0; i < REPAINTS; ++i)
        RedrawWindow(MainWindow, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpMessages();
    EXPECT_EQ(LiveGraphicsObjects(), before);
    EXPECT_TRUE(SamePainting(first, CaptureClientArea(MainWindow), MainWindow));
}

}  // namespace

namespace {

// The About box sets its own big icon as it opens (another process
// cannot ask a window for its icon here).
TEST_F(InProcess, AboutBoxCarriesTheProgramIcon)
{
    HWND box = CreateDialogParamA(AppInstance, MAKEINTRESOURCEA(IDD_ABOUT), MainWindow, AboutDlgProc, 0);
    ASSERT_NE(box, nullptr);
    HICON icon = LoadIconA(AppInstance, MAKEINTRESOURCEA(IDI_APP));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ((HICON)SendMessageA(box, WM_GETICON, ICON_BIG, 0), icon);
    DestroyWindow(box);
}

}  // namespace
