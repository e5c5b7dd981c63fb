// The Touchstone writer's exact bytes: the comment lines and option line,
// and records whose numbers have known shortest texts. The probe's whole
// files are read back by scikit-rf in touchstone_write_test.py.
#include "touchstone/touchstone.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void AppendToString(void *context, const char *text, size_t length)
{
    static_cast<std::string *>(context)->append(text, length);
}

struct Capture {
    std::string text;
    int writes;
};

void CaptureWrite(void *context, const char *text, size_t length)
{
    Capture *capture = static_cast<Capture *>(context);
    capture->text.append(text, length);
    capture->writes++;
}

TouchstoneHeader Header14()
{
    TouchstoneHeader header = {};
    header.product = "Vantrel";
    header.program = "vantrel-parts";
    header.version = "1.0.0";
    header.frequency_mhz = 14;
    header.c1_picofarads = 180;
    header.c2_picofarads = 180;
    header.c1_added_picofarads = 47;
    header.c2_added_picofarads = 47;
    header.l1_microhenries = 0.5687;
    header.l2_microhenries = 0.5687;
    header.core = "T68-6";
    header.turns = 11;
    header.resistor_ohms = 51;
    return header;
}

std::string HeaderText(const TouchstoneHeader &header)
{
    std::string text;
    TextSink sink = {AppendToString, &text};
    WriteTouchstoneHeader(&sink, &header);
    return text;
}

TEST(TouchstoneWrite, HeaderNamesTheProgramAndTheCircuit)
{
    EXPECT_EQ(HeaderText(Header14()),
              "! Vantrel vantrel-parts 1.0.0\n"
              "! The bridged-T diplexer for 14 MHz as built\n"
              "! C1 180 pF + 47 pF, C2 180 pF + 47 pF, L1 0.5687 uH, L2 0.5687 uH (T68-6, 11 turns)\n"
              "! Series resistors 51 ohms each, lossless coils\n"
              "! Frequency in Hz, then S11 S21 S12 S22 as real and imaginary parts\n"
              "# Hz S RI R 50\n");
}

TEST(TouchstoneWrite, HeaderGivesTheCoilQAndLeavesOutAMissingCore)
{
    TouchstoneHeader header = Header14();
    header.frequency_mhz = 0.1;
    header.c1_picofarads = 33000;
    header.c2_picofarads = 33000.5;
    header.c1_added_picofarads = header.c2_added_picofarads = 0;
    header.l1_microhenries = 79.5;
    header.l2_microhenries = 80;
    header.core = NULL;
    header.resistor_ohms = 1000;
    header.coil_q = 87.5;
    EXPECT_EQ(HeaderText(header),
              "! Vantrel vantrel-parts 1.0.0\n"
              "! The bridged-T diplexer for 0.1 MHz as built\n"
              "! C1 33000 pF, C2 33000.5 pF, L1 79.5 uH, L2 80 uH\n"
              "! Series resistors 1000 ohms each, coils of Q 87.5 (series resistance wL/Q)\n"
              "! Frequency in Hz, then S11 S21 S12 S22 as real and imaginary parts\n"
              "# Hz S RI R 50\n");
}

// A comment line may hold printable ASCII alone.
TEST(TouchstoneWrite, HeaderKeepsToPrintableText)
{
    TouchstoneHeader header = Header14();
    header.version = "1.0\n# Hz Y";
    header.core = "T68\xc2\xb5";
    header.turns = 1;
    std::string text = HeaderText(header);
    EXPECT_EQ(text.substr(0, text.find("! The")), "! Vantrel vantrel-parts 1.0?# Hz Y\n");
    EXPECT_NE(text.find(" (T68??, 1 turn)\n"), std::string::npos) << text;
}

TEST(TouchstoneWrite, RecordIsOneLineInTheTwoPortOrder)
{
    Matrix2 s;
    s.m[0][0] = {0.1, -0.25};       // S11
    s.m[1][0] = {1e-7, 0.5};        // S21
    s.m[0][1] = {-1.5e21, 3};       // S12
    s.m[1][1] = {0.3, 0.1 + 0.2};   // S22
    Capture capture = {"", 0};
    TextSink sink = {CaptureWrite, &capture};
    WriteTouchstoneRecord(&sink, 14e6, s);
    EXPECT_EQ(capture.text, "14000000 0.1 -0.25 1e-7 0.5 -1.5e+21 3 0.3 0.30000000000000004\n");
    EXPECT_EQ(capture.writes, 1);
}

// The longest texts a double has, all nine in one record.
TEST(TouchstoneWrite, RecordHoldsTheLongestNumbers)
{
    const double longest = -2.2250738585072014e-308;
    Matrix2 s;
    for (auto &row : s.m)
        for (Complex &value : row)
            value = {longest, longest};
    std::string text;
    TextSink sink = {AppendToString, &text};
    WriteTouchstoneRecord(&sink, longest, s);
    std::string expected;
    for (int i = 0; i < 9; ++i)
        expected += (i == 0 ? "" : " ") + std::string("-2.2250738585072014e-308");
    EXPECT_EQ(text, expected + "\n");
}

}  // namespace
