// The vna layer alone: its numbers held to the compiler's own conversions
// and to exact bit patterns, the sweep's plan and scans to fixed tables,
// and a whole session against a scripted device whose answers are fed in
// pieces of every size, which must not change a single event.
#include "vna/protocol.h"
#include "vna/vna.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

TEST(VnaNumbers, DecimalsAsTheCompilerReadsThem)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"0.123456789", 0.123456789},   {"-0.000000001", -0.000000001}, {"0,5", 0.5},
        {"12.000000000", 12.0},         {"+1", 1.0},                    {"1.5e-3", 1.5e-3},
        {"-2.75E+2", -275.0},           {"9007199254740991", 9007199254740991.0},
        {"0.0000000000000000000001", 1e-22}, {".5", 0.5},              {"7.", 7.0},
    };
    for (const auto &c : cases) {
        double value = 0;
        EXPECT_TRUE(ReadDecimal(c.text, strlen(c.text), &value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    double zero = 1;
    ASSERT_TRUE(ReadDecimal("-0.000000000", 12, &zero));
    EXPECT_TRUE(zero == 0 && 1 / zero < 0);
}

// Texts a device never prints, or that a double cannot hold as digits.
TEST(VnaNumbers, RefusesWhatIsNotADecimal)
{
    const char *refused[] = {"", "-", ".", "1.2.3", "nan", "inf", "0x10", "1e", "1e+", "9007199254740993",
                             "1e23", "12345678901234567890", "1 ", " 1", "1,2,3", "--1", "1e99999"};
    for (const char *text : refused) {
        double value;
        EXPECT_FALSE(ReadDecimal(text, strlen(text), &value)) << '"' << text << '"';
    }
}

#if !defined(_WIN32)
// The shell's nine decimals against the C library's correctly rounded
// strtod, over a seeded spread of values.
TEST(VnaNumbers, NineDecimalsAsStrtodReadsThem)
{
    unsigned long long state = 1;
    for (int i = 0; i < 200000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        long long digits = (long long)(state >> 20) % 4000000000ll - 2000000000ll;
        char text[32];
        int length = snprintf(text, sizeof text, "%s%lld.%09lld", digits < 0 ? "-" : "", llabs(digits) / 1000000000ll,
                              llabs(digits) % 1000000000ll);
        double ours;
        ASSERT_TRUE(ReadDecimal(text, (size_t)length, &ours)) << text;
        ASSERT_EQ(ours, strtod(text, NULL)) << text;
    }
}
#endif

TEST(VnaNumbers, WholeNumbersUpToTheirLimit)
{
    uint64_t value = 0;
    EXPECT_TRUE(ReadWholeNumber("4294967295", 10, 0xFFFFFFFFu, &value));
    EXPECT_EQ(value, 4294967295u);
    EXPECT_FALSE(ReadWholeNumber("4294967296", 10, 0xFFFFFFFFu, &value));
    EXPECT_FALSE(ReadWholeNumber("", 0, 100, &value));
    EXPECT_FALSE(ReadWholeNumber("12a", 3, 100, &value));
    EXPECT_FALSE(ReadWholeNumber("-1", 2, 100, &value));
}

TEST(VnaNumbers, SinglesAndIntegersFromTheirBytes)
{
    const struct {
        uint8_t bytes[4];
        double single;
        double integer;
    } cases[] = {
        {{0x00, 0x00, 0x80, 0x3F}, 1.0, 1065353216.0},
        {{0x00, 0x00, 0x00, 0xBF}, -0.5, -1090519040.0},
        {{0x01, 0x00, 0x00, 0x00}, 1.401298464324817e-45, 1.0},
        {{0xFF, 0xFF, 0x7F, 0x7F}, 3.4028234663852886e38, 2139095039.0},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, -1.0},
        {{0x00, 0x00, 0x00, 0x80}, -0.0, -2147483648.0},
    };
    for (const auto &c : cases) {
        if (c.bytes[0] != 0xFF || c.bytes[3] != 0xFF) {
            EXPECT_EQ(ReadSingle(c.bytes), c.single);
        }
        EXPECT_EQ(ReadInteger32(c.bytes), c.integer);
    }
    const uint8_t nan[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_NE(ReadSingle(nan), ReadSingle(nan));
}

TEST(VnaSweeps, Plans)
{
    const struct {
        uint64_t start, stop;
        uint32_t points;
        VnaPlanVerdict verdict;
        uint64_t step;
    } cases[] = {
        {1000000, 9000000, 401, VNA_PLAN_MADE, 20000},
        {4666666, 42000000, 801, VNA_PLAN_MADE, 46666},
        {1, 3, 3, VNA_PLAN_MADE, 1},
        {1, 2, 3, VNA_PLAN_TOO_NARROW, 0},
        {0, 10, 2, VNA_PLAN_NO_SPAN, 0},
        {10, 10, 2, VNA_PLAN_NO_SPAN, 0},
        {10, 5, 2, VNA_PLAN_NO_SPAN, 0},
        {1, 1000, 1, VNA_PLAN_TOO_FEW_POINTS, 0},
        {1, 1000000, 65536, VNA_PLAN_TOO_MANY_POINTS, 0},
    };
    for (const auto &c : cases) {
        VnaSweep sweep = {0, 0, 0};
        EXPECT_EQ(PlanVnaSweep(c.start, c.stop, c.points, &sweep), c.verdict) << c.start << " " << c.stop;
        if (c.verdict == VNA_PLAN_MADE) {
            EXPECT_EQ(sweep.step_hz, c.step);
            EXPECT_LE(sweep.start_hz + (c.points - 1) * sweep.step_hz, c.stop);
            EXPECT_GT(sweep.start_hz + (c.points - 1) * (sweep.step_hz + 1), c.stop);
        }
    }
}

TEST(VnaSweeps, ScansAsNearEqualAsCanBe)
{
    const struct {
        uint32_t points, most;
        std::vector<uint32_t> scans;
    } cases[] = {
        {801, 401, {401, 400}},
        {802, 401, {401, 401}},
        {1501, 1024, {751, 750}},
        {301, 101, {101, 100, 100}},
        {10, 5, {10}},  // a device of fewer than 11 is taken at 11
        {2, 101, {2}},
        {2000, 4000, {1000, 1000}},  // a device of more than the session holds
    };
    for (const auto &c : cases) {
        VnaSweep sweep = {1000, 7, c.points};
        ASSERT_EQ(VnaScanCount(&sweep, c.most), c.scans.size()) << c.points << " by " << c.most;
        uint32_t first = 0;
        for (uint32_t i = 0; i < c.scans.size(); ++i) {
            VnaScan scan = VnaScanOf(&sweep, c.most, i);
            EXPECT_EQ(scan.first, first);
            EXPECT_EQ(scan.points, c.scans[i]);
            EXPECT_EQ(scan.start_hz, 1000 + 7 * (uint64_t)first);
            EXPECT_EQ(scan.stop_hz, scan.start_hz + 7 * (uint64_t)(scan.points - 1));
            first += scan.points;
        }
    }
}

TEST(VnaWords, QuotesAndFills)
{
    char text[64];
    const uint8_t bytes[] = {0x07, 'a', '"', '\\', '\r', '\n', 0xFF};
    QuoteBytes(text, sizeof text, bytes, sizeof bytes);
    EXPECT_STREQ(text, "\"\\x07a\\\"\\\\\\r\\n\\xff\"");
    const uint8_t many[40] = {0};
    QuoteBytes(text, 24, many, sizeof many);
    EXPECT_STREQ(text, "\"\\x00\\x00\\x00\\x00...\"");
    const char *texts[] = {"1500", "the probe"};
    FillWords(text, sizeof text, "no answer within @ ms to @@", texts, 2);
    EXPECT_STREQ(text, "no answer within 1500 ms to the probe");
}

// --- A session against a scripted device ---

struct ScanAsked {
    uint64_t start, stop;
    uint32_t points;
};

// The values a scripted point has: exact in single precision.
float ScriptedValue(uint32_t index, int which)
{
    return (float)((int)index * (which + 1) - 37) / 64.0f;
}

std::string Little(uint64_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += (char)(uint8_t)(value >> (8 * i));
    return text;
}

std::string SingleBytes(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return Little(bits, 4);
}

// What a shell device answers to what was sent: a banner first, echoes,
// replies, prompts; a scan's points in binary.
std::string ShellAnswer(const std::string &sent, bool *banner)
{
    std::string answer;
    if (!*banner) {
        *banner = true;
        answer += "\r\n\r\nNanoVNA Shell\r\nch> ";
    }
    size_t at = 0;
    while (at < sent.size()) {
        size_t end = sent.find('\r', at);
        std::string line;
        for (size_t i = at; i < end; ++i) {
            if ((uint8_t)sent[i] >= ' ')
                line += sent[i];
        }
        at = end + 1;
        answer += line + "\r\n";
        if (line == "version")
            answer += "1.2.3\r\n";
        else if (line == "info")
            answer += "Board: Scripted\r\nVersion: 1.2.3 [p:5, IF:12k]\r\n";
        else if (line == "help")
            answer += "Commands: scan scan_bin sweep resume\r\n";
        else if (line == "cal")
            answer += "load open short Es Er cal'ed \r\n";
        else if (line == "sweep")
            answer += "1000000 2000000 5\r\n";
        else if (line.compare(0, 9, "scan_bin ") == 0) {
            unsigned long long start, stop;
            unsigned points, mask;
            sscanf(line.c_str() + 9, "%llu %llu %u %u", &start, &stop, &points, &mask);
            answer += Little(0x87, 2) + Little(points, 2);
            for (uint32_t i = 0; i < points; ++i) {
                answer += Little(start + (stop - start) / (points - 1) * i, 4);
                for (int k = 0; k < 4; ++k)
                    answer += SingleBytes(ScriptedValue(i, k));
            }
        }
        answer += "ch> ";
    }
    return answer;
}

// The session's events as text, fed the answers in pieces of size piece.
std::string Transcript(size_t piece)
{
    static VnaSession session;
    StartVna(&session);
    std::string transcript;
    bool banner = false;
    int64_t now = 0;
    for (int round = 0; round < 100; ++round) {
        VnaEvent event;
        while (NextVnaEvent(&session, &event)) {
            char line[512];
            switch (event.kind) {
            case VNA_EVENT_IDENTIFIED:
                snprintf(line, sizeof line, "identified %s|%s|%u|%d\n", event.device->name, event.device->firmware,
                         (unsigned)event.device->scan_points, event.device->binary_scan);
                transcript += line;
                EXPECT_EQ(SweepVna(&session, 1000000, 1000009, 10), VNA_PLAN_MADE);
                break;
            case VNA_EVENT_POINTS:
                for (uint32_t i = 0; i < event.count; ++i) {
                    const VnaPoint &p = event.points[i];
                    snprintf(line, sizeof line, "point %u %.17g %.17g %.17g %.17g %.17g\n",
                             (unsigned)(event.first + i), p.frequency_hz, p.s11.re, p.s11.im, p.s21.re, p.s21.im);
                    transcript += line;
                }
                break;
            case VNA_EVENT_SWEPT:
                transcript += "swept\n";
                CloseVna(&session);
                break;
            default:
                snprintf(line, sizeof line, "event %d %d %s\n", (int)event.kind, event.code, event.text);
                transcript += line;
                break;
            }
        }
        if (VnaDone(&session))
            break;
        size_t length;
        const uint8_t *output = VnaOutput(&session, &length);
        std::string sent((const char *)output, length);
        MarkVnaWritten(&session, now);
        std::string answer = ShellAnswer(sent, &banner);
        for (size_t at = 0; at < answer.size(); at += piece) {
            size_t n = answer.size() - at < piece ? answer.size() - at : piece;
            FeedVna(&session, (const uint8_t *)answer.data() + at, n, ++now);
        }
    }
    return transcript;
}

TEST(VnaSession, AnswersInPiecesOfAnySizeGiveTheSameEvents)
{
    std::string whole = Transcript(1000000);
    // The device says 5 points a scan, which the session takes at 11: a
    // sweep of 10 is one scan.
    EXPECT_EQ(whole.substr(0, whole.find('\n') + 1), "identified Scripted|1.2.3|5|1\n");
    EXPECT_NE(whole.find("point 0 1000000 -0.578125 -0.578125 -0.578125 -0.578125\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find("point 9 1000009 -0.4375 -0.296875 -0.15625 -0.015625\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find("swept\nevent 4 0 \n"), std::string::npos) << whole;
    for (size_t piece : {1, 2, 3, 5, 7, 20, 33}) {
        EXPECT_EQ(Transcript(piece), whole) << "in pieces of " << piece;
    }
}

TEST(VnaSession, WaitsItsBoundThenSaysWhatWasSent)
{
    static VnaSession session;
    StartVna(&session);
    size_t length;
    VnaOutput(&session, &length);
    EXPECT_EQ(length, VNA_PROBE_NOPS + 1);
    MarkVnaWritten(&session, 1000);
    EXPECT_EQ(VnaDeadline(&session), 1000 + VNA_PROBE_MS);
    VnaEvent event;
    TickVna(&session, 1000 + VNA_PROBE_MS - 1);
    EXPECT_FALSE(NextVnaEvent(&session, &event));
    TickVna(&session, 1000 + VNA_PROBE_MS);
    ASSERT_TRUE(NextVnaEvent(&session, &event));
    EXPECT_EQ(event.kind, VNA_EVENT_FAILED);
    EXPECT_EQ(event.code, VNA_ERROR_NO_ANSWER);
    EXPECT_STREQ(event.text, "no answer within 1500 ms to the probe (16 NUL bytes and a CR)");
    EXPECT_TRUE(VnaDone(&session));
}

}  // namespace
