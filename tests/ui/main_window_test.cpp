// The real vantrel.exe, started and used from outside as a user would.
#include "program_fixture.h"
#include "schematic_resource.h"

namespace {

const char MAIN_CAPTION[] = " Vantrel     ZORVA Series";
const RECT PICTURE_BLOCK = {30, 21, 30 + 209, 21 + 158};
const unsigned BLACK = 0x000000, GREY = 0xC0C0C0, WHITE = 0xFFFFFF;

using MainWindow = ProgramTest;

TEST_F(MainWindow, StartsCentredWithTheValuesForNineMegahertz)
{
    HWND w = program.window;
    RECT frame;
    GetWindowRect(w, &frame);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    EXPECT_EQ(WindowText(w), MAIN_CAPTION);

    EXPECT_EQ(Text(IDC_FREQUENCY), "9.0");
    EXPECT_EQ(SendMessageA(Control(IDC_FREQUENCY), EM_GETLIMITTEXT, 0, 0), 4);
    EXPECT_TRUE(FocusIsInEntry());
    EXPECT_TRUE(Shows("0.88 uH", "353.7 pF"));
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    EXPECT_STREQ(cls, "kelp");
}

// The show state from the start-up information reaches the window, and the
// command line changes nothing.
TEST(StartUp, HonoursTheShowStateAndIgnoresArguments)
{
    RunningProgram program = {};
    ASSERT_TRUE(StartProgram(&program, "14 /x \"a b\"", SW_SHOWMINNOACTIVE));
    EXPECT_TRUE(IsIconic(program.window));
    EXPECT_EQ(ControlText(program.window, IDC_FREQUENCY), "9.0");
    EXPECT_EQ(ControlText(program.window, IDC_INDUCTANCE), "0.88 uH");
    PostMessageA(program.window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(WaitForExit(&program), 0);
}

// With the raster System font the window has Windows' size, and the
// controls stand clear of the picture.
TEST_F(MainWindow, LaysOutAsOnWindows)
{
    RECT client;
    GetClientRect(program.window, &client);
    EXPECT_EQ(client.right, 398);
    EXPECT_EQ(client.bottom, 244);
    int controls = 0;
    for (HWND child = GetWindow(program.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r, overlap;
        GetWindowRect(child, &r);
        MapWindowPoints(NULL, program.window, (POINT *)&r, 2);
        EXPECT_FALSE(IntersectRect(&overlap, &r, &PICTURE_BLOCK)) << "control " << GetDlgCtrlID(child);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom);
        ++controls;
    }
    EXPECT_EQ(controls, 9);
}

TEST_F(MainWindow, CalculatesOnlyWhenCalculateIsPressed)
{
    ReplaceEntryText(program.window, IDC_FREQUENCY, "14");
    ASSERT_TRUE(WaitUntil([&] { return Text(IDC_FREQUENCY) == "14"; }));
    Sleep(200);
    EXPECT_TRUE(Shows("0.88 uH", "353.7 pF")) << "editing the entry must not calculate";

    ClickControl(program.window, IDC_CALCULATE);
    EXPECT_TRUE(WaitUntil([&] { return Shows("0.57 uH", "227.4 pF"); }));
    EXPECT_TRUE(WaitUntil([&] { return FocusIsInEntry(); }));

    ReplaceEntryText(program.window, IDC_FREQUENCY, "1d1");
    ClickControl(program.window, IDC_CALCULATE);
    EXPECT_TRUE(WaitUntil([&] { return Shows("0.80 uH", "318.3 pF"); }));
    EXPECT_TRUE(WaitUntil([&] { return FocusIsInEntry(); }));
}

// Another program can put up to nine characters into the entry, and the
// window reads them all: texts whose values show the single-precision w
// and the exact halves rounded up.
TEST_F(MainWindow, CalculatesNineCharactersSetFromOutside)
{
    const struct {
        const char *entry, *inductance, *capacitance;
    } cases[] = {
        {".0974", "81.70 uH", "32681.6 pF"},
        {"10.785", "0.74 uH", "295.2 pF"},
        {"12.732771", "0.63 uH", "250.0 pF"},
        {"2.5465543", "3.13 uH", "1250.0 pF"},
        {"20.372433", "0.39 uH", "156.3 pF"},
    };
    for (const auto &c : cases) {
        SendMessageA(Control(IDC_FREQUENCY), WM_SETTEXT, 0, (LPARAM)c.entry);
        ASSERT_EQ(Text(IDC_FREQUENCY), c.entry);
        ClickControl(program.window, IDC_CALCULATE);
        EXPECT_TRUE(WaitUntil([&] { return Shows(c.inductance, c.capacitance); }))
            << c.entry << ": " << Text(IDC_INDUCTANCE) << ", " << Text(IDC_CAPACITANCE);
    }
}

TEST_F(MainWindow, EntryTakesAtMostFourCharacters)
{
    ReplaceEntryText(program.window, IDC_FREQUENCY, "123456");
    EXPECT_TRUE(WaitUntil([&] { return Text(IDC_FREQUENCY) == "1234"; })) << Text(IDC_FREQUENCY);

    ReplaceEntryText(program.window, IDC_FREQUENCY, "");
    PutTextOnClipboard("98765");
    PressKeyWith(VK_CONTROL, 'V');
    EXPECT_TRUE(WaitUntil([&] { return Text(IDC_FREQUENCY) == "9876"; })) << Text(IDC_FREQUENCY);
}

TEST_F(MainWindow, RefusedEntryWarnsThenRestoresTheDefault)
{
    ReplaceEntryText(program.window, IDC_FREQUENCY, "60");
    ClickControl(program.window, IDC_CALCULATE);
    HWND box = NULL;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindOwnedDialog(program.window)) != NULL; }));
    EXPECT_EQ(WindowText(box), "Input Error");
    EXPECT_EQ(WindowText(GetDlgItem(box, 0xFFFF)), "Inductance out of Range\r\n(0.1 - 54 uH)");
    EXPECT_FALSE(IsWindowEnabled(program.window)) << "the warning must be modal";

    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.window) && FocusIsInEntry(); }));
    EXPECT_TRUE(Shows("", ""));
    EXPECT_EQ(Text(IDC_FREQUENCY), "9.0");

    ClickControl(program.window, IDC_CALCULATE);
    EXPECT_TRUE(WaitUntil([&] { return Shows("0.88 uH", "353.7 pF"); }));
}

TEST_F(MainWindow, EndsWithExitCodeZeroEveryWay)
{
    const struct {
        const char *way;
        void (*end)(HWND window);
    } ways[] = {
        {"Exit button", [](HWND w) { ClickControl(w, IDCANCEL); }},
        {"Esc key", [](HWND) { PressKey(VK_ESCAPE); }},
        {"close button", [](HWND w) { ClickCloseButton(w); }},
        {"Alt+F4", [](HWND) { PressKeyWith(VK_MENU, VK_F4); }},
    };
    for (const auto &way : ways) {
        if (program.process.hProcess == NULL) {
            ASSERT_TRUE(StartProgram(&program));
        }
        way.end(program.window);
        EXPECT_EQ(WaitForExit(&program), 0) << way.way;
    }
}

TEST_F(MainWindow, PaintsTheSchematicOnAGreyGround)
{
    Capture shown = CaptureClientArea(program.window);
    ASSERT_EQ(shown.width, 398);
    for (int x = 0; x < shown.width; ++x) {
        EXPECT_EQ(shown.At(x, 0), BLACK);
        EXPECT_EQ(shown.At(x, shown.height - 1), BLACK);
    }
    for (int y = 0; y < shown.height; ++y) {
        EXPECT_EQ(shown.At(0, y), BLACK);
        EXPECT_EQ(shown.At(shown.width - 1, y), BLACK);
    }
    EXPECT_EQ(shown.At(1, 1), GREY);
    EXPECT_EQ(shown.At(29, 100), GREY);
    EXPECT_EQ(shown.At(100, 20), GREY);
    EXPECT_EQ(shown.At(100, 179), GREY);
    EXPECT_EQ(shown.At(239, 100), GREY);

    SchematicResource picture;
    ASSERT_TRUE(LoadSchematicResource(ProgramPath().c_str(), &picture));
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            wrong += shown.At(30 + x, 21 + y) != (picture.IsWhite(x, y) ? WHITE : BLACK);
    EXPECT_EQ(wrong, 0) << "pixels of the picture differ from the bitmap";
}

TEST_F(MainWindow, RepaintsIdenticallyAfterMinimisingAndCovering)
{
    HWND w = program.window;
    Capture before = CaptureClientArea(w);

    SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(w); }));
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsIconic(w); }));
    Sleep(300);
    EXPECT_TRUE(SamePainting(before, CaptureClientArea(w), w)) << "after minimise and restore";

    RECT r;
    GetWindowRect(w, &r);
    HWND cover = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, r.left + 20,
                                 r.top + 40, 300, 150, NULL, NULL, GetModuleHandleA(NULL), NULL);
    Sleep(300);
    DestroyWindow(cover);
    Sleep(300);
    EXPECT_TRUE(SamePainting(before, CaptureClientArea(w), w)) << "after covering and uncovering";
}

}  // namespace
