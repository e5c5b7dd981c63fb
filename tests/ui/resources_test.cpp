// The compiled resources of vantrel.exe, field by field: what the window
// system is given, not what the script says.
#include "dialog_template.h"
#include "program_driver.h"
#include "schematic_resource.h"

#include "res/resource.h"
#include "res/version.h"
#include "build_date.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdio.h>

// Every fixed text is written here as the user reads it; only the version
// and the build's date come from the build.
namespace {

const char *const BUTTON = "#128";
const char *const EDIT = "#129";
const char *const STATIC = "#130";
const WORD NO_ID = 0xFFFF;

void ExpectHeader(const DialogTemplate &a, const DialogTemplate &e)
{
    EXPECT_EQ(a.style, e.style) << std::hex << a.style;
    EXPECT_EQ(a.ex_style, e.ex_style);
    EXPECT_EQ(a.x, e.x);
    EXPECT_EQ(a.y, e.y);
    EXPECT_EQ(a.cx, e.cx);
    EXPECT_EQ(a.cy, e.cy);
    EXPECT_EQ(a.menu, e.menu);
    EXPECT_EQ(a.cls, e.cls);
    EXPECT_EQ(a.caption, e.caption);
    EXPECT_EQ(a.point_size, e.point_size);
    EXPECT_EQ(a.font, e.font);
}

void ExpectItems(const DialogTemplate &dialog, const std::vector<TemplateItem> &expected)
{
    ASSERT_EQ(dialog.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TemplateItem &a = dialog.items[i], &e = expected[i];
        EXPECT_EQ(a.id, e.id) << "item " << i;
        EXPECT_EQ(a.cls, e.cls) << "item " << i;
        EXPECT_EQ(a.text, e.text) << "item " << i;
        EXPECT_EQ(a.style, e.style) << "item " << i << std::hex << " style " << a.style;
        EXPECT_EQ(a.ex_style, 0u) << "item " << i;
        EXPECT_EQ(a.x, e.x) << "item " << i;
        EXPECT_EQ(a.y, e.y) << "item " << i;
        EXPECT_EQ(a.cx, e.cx) << "item " << i;
        EXPECT_EQ(a.cy, e.cy) << "item " << i;
        EXPECT_EQ(a.extra_bytes, 0) << "item " << i;
    }
}

TEST(Resources, MainWindowTemplate)
{
    DialogTemplate d;
    ASSERT_TRUE(LoadDialogTemplate(ProgramPath().c_str(), IDD_MAIN, &d));
    ExpectHeader(d, {0x80CA00C0, 0, 0, 0, 199, 122, "", "kelp", " Vantrel     ZORVA Series", 6, "System", {}});
    ExpectItems(d, {
        {0x50010000, 0, 137, 62, 50, 14, IDC_CALCULATE, BUTTON, "Calculate", 0},
        {0x50010000, 0, 137, 80, 50, 14, IDC_ABOUT, BUTTON, "About", 0},
        {0x50010000, 0, 137, 98, 50, 14, IDCANCEL, BUTTON, "Exit", 0},
        {0x50021201, 0, 137, 12, 50, 13, IDC_CAPACITANCE, STATIC, "", 0},
        {0x50021201, 0, 137, 41, 50, 13, IDC_INDUCTANCE, STATIC, "", 0},
        {0x50810001, 0, 91, 98, 29, 14, IDC_FREQUENCY, EDIT, "", 0},
        {0x50020000, 0, 9, 101, 79, 8, NO_ID, STATIC, "Enter Frequency in MHz", 0},
        {0x50020000, 0, 146, 3, 34, 8, NO_ID, STATIC, "C1 and C2", 0},
        {0x50020000, 0, 146, 32, 33, 8, NO_ID, STATIC, "L1 and L2", 0},
    });
}

TEST(Resources, SchematicBitmap)
{
    SchematicResource b;
    ASSERT_TRUE(LoadSchematicResource(ProgramPath().c_str(), &b));
    EXPECT_EQ(b.header.biSize, 40u);
    EXPECT_EQ(b.width, 209);
    EXPECT_EQ(b.height, 158);  // positive: rows stored bottom-up
    EXPECT_EQ(b.header.biPlanes, 1);
    EXPECT_EQ(b.header.biBitCount, 1);
    EXPECT_EQ(b.header.biCompression, (DWORD)BI_RGB);
    EXPECT_EQ(b.row_bytes, 28);
    EXPECT_EQ(b.palette[0].rgbRed | b.palette[0].rgbGreen | b.palette[0].rgbBlue, 0);
    EXPECT_EQ(b.palette[1].rgbRed & b.palette[1].rgbGreen & b.palette[1].rgbBlue, 255);
    // A one-pixel black frame along all four edges.
    for (int x = 0; x < b.width; ++x)
        EXPECT_FALSE(b.IsWhite(x, 0) || b.IsWhite(x, b.height - 1)) << x;
    for (int y = 0; y < b.height; ++y)
        EXPECT_FALSE(b.IsWhite(0, y) || b.IsWhite(b.width - 1, y)) << y;
    EXPECT_TRUE(b.IsWhite(1, 1));
}

TEST(Resources, IconIs32By32With16Colours)
{
    HMODULE module = LoadLibraryExA(ProgramPath().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(IDI_APP), (LPCSTR)RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const BYTE *dir = (const BYTE *)LockResource(LoadResource(module, group));
    ASSERT_EQ(dir[4], 1);  // one image
    const BYTE *entry = dir + 6;
    EXPECT_EQ(entry[0], 32);
    EXPECT_EQ(entry[1], 32);
    EXPECT_EQ(entry[2], 16);
    EXPECT_EQ(entry[6] | entry[7] << 8, 4);  // bits per pixel
    FreeLibrary(module);
}

}  // namespace

namespace {

const size_t DATE_LENGTH = 10;  // YYYY-MM-DD

// The date the build wrote at the end of its build line.
std::string BuildDate()
{
    std::string line = VANTREL_BUILD_LINE;
    return line.substr(line.size() - DATE_LENGTH);
}

TEST(Resources, AboutBoxTemplate)
{
    ASSERT_TRUE(std::regex_match(BuildDate(), std::regex("20[0-9]{2}-[0-9]{2}-[0-9]{2}"))) << BuildDate();
    DialogTemplate d;
    ASSERT_TRUE(LoadDialogTemplate(ProgramPath().c_str(), IDD_ABOUT, &d));
    ExpectHeader(d, {0x80C800C0, 0, 0, 0, 153, 126, "", "", "    About Vantrel", 5, "System", {}});
    ExpectItems(d, {
        {0x50010000, 0, 51, 101, 50, 14, IDCANCEL, BUTTON, "Exit", 0},
        {0x50000003, 0, 5, 6, 20, 20, 110, STATIC, "#110", 0},
        {0x50020001, 0, 16, 21, 118, 9, NO_ID, STATIC, "Copyright (C) 2026 Vantrel", 0},
        {0x50020001, 0, 41, 11, 68, 8, NO_ID, STATIC, "Build: " + BuildDate(), 0},
        {0x50020000, 0, 42, 32, 64, 8, NO_ID, STATIC, "All rights reserved.", 0},
        {0x50020000, 0, 29, 44, 84, 8, NO_ID, STATIC, "This program is freeware.", 0},
        {0x50020001, 0, 23, 54, 102, 8, NO_ID, STATIC, "The source lives in the", 0},
        {0x50020000, 0, 21, 64, 114, 8, NO_ID, STATIC, "Vantrel project repository", 0},
        {0x50021201, 0, 8, 81, 136, 11, NO_ID, STATIC, "Circuit: the classic bridged-T diplexer", 0},
    });
}

}  // namespace

namespace {

std::string VersionString(const std::vector<char> &info, const char *name)
{
    char *value = NULL;
    UINT length = 0;
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), (void **)&value, &length) || value == NULL)
        return "(none)";
    return value;
}

// What Explorer's Properties show of each exe. The fixed version numbers
// are the version text's three parts and a zero.
TEST(Resources, VersionInformation)
{
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(sscanf(VANTREL_VERSION_TEXT, "%u.%u.%u", &major, &minor, &patch), 3) << VANTREL_VERSION_TEXT;
    const struct {
        const char *exe, *description, *internal_name;
    } exes[] = {
        {"vantrel.exe", "Vantrel 50-ohm bridged-T diplexer calculator", "vantrel"},
        {"vantrel-parts.exe", "Vantrel parts: standard capacitors and toroid coils for the diplexer", "vantrel-parts"},
    };
    std::string dir = ProgramPath().substr(0, ProgramPath().find_last_of('\\') + 1);
    for (const auto &exe : exes) {
        std::string path = dir + exe.exe;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), NULL);
        ASSERT_GT(size, 0u) << exe.exe;
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data())) << exe.exe;

        VS_FIXEDFILEINFO *fixed = NULL;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", (void **)&fixed, &length)) << exe.exe;
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor) << exe.exe;
        EXPECT_EQ(fixed->dwFileVersionLS, patch << 16) << exe.exe;
        EXPECT_EQ(fixed->dwProductVersionMS, major << 16 | minor) << exe.exe;
        EXPECT_EQ(fixed->dwProductVersionLS, patch << 16) << exe.exe;
        EXPECT_EQ(fixed->dwFileFlags, 0u);
        EXPECT_EQ(fixed->dwFileOS, (DWORD)VOS_NT_WINDOWS32);
        EXPECT_EQ(fixed->dwFileType, (DWORD)VFT_APP);

        const struct {
            const char *name;
            std::string value;
        } strings[] = {
            {"CompanyName", "Vantrel contributors"},
            {"FileDescription", exe.description},
            {"FileVersion", VANTREL_VERSION_TEXT},
            {"InternalName", exe.internal_name},
            {"LegalCopyright", "Copyright (C) 2026 Vantrel"},
            {"OriginalFilename", exe.exe},
            {"ProductName", "Vantrel"},
            {"ProductVersion", VANTREL_VERSION_TEXT},
        };
        for (const auto &s : strings)
            EXPECT_EQ(VersionString(info, s.name), s.value) << exe.exe << " " << s.name;
    }
}

}  // namespace

namespace {

std::string Manifest(const std::string &exe)
{
    HMODULE module = LoadLibraryExA(exe.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL)
        return "(no file)";
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    std::string text = found ? std::string((const char *)LockResource(LoadResource(module, found)),
                                           SizeofResource(module, found))
                             : "(none)";
    FreeLibrary(module);
    return text;
}

// Both exes carry the manifest the platform's own linker would embed: run
// as the invoking user, on Vista to Windows 10 and 11, and nothing that
// would change how the window is scaled or drawn.
TEST(Resources, ApplicationManifest)
{
    std::string dir = ProgramPath().substr(0, ProgramPath().find_last_of('\\') + 1);
    const char *const supported[] = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    for (const char *exe : {"vantrel.exe", "vantrel-parts.exe"}) {
        std::string m = Manifest(dir + exe);
        EXPECT_NE(m.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
            << exe << ": " << m;
        for (const char *id : supported)
            EXPECT_NE(m.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos) << exe << " " << id;
        EXPECT_EQ(m.find("dpiAware"), std::string::npos) << exe;
        EXPECT_EQ(m.find("dpiAwareness"), std::string::npos) << exe;
        EXPECT_EQ(m.find("Common-Controls"), std::string::npos) << exe;
    }
}

}  // namespace
