// The session's tables: the options' bounds in words written from their
// numbers (held to the C++ library's own shortest writing), the report's
// blocks rendered in the table's order, and a measurement read through
// its source in pieces of any size, with its refusals' words.
#include "session/session.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Append(void *context, const char *text, size_t length)
{
    ((std::string *)context)->append(text, length);
}

void Quote(const TextSink *sink, const char *text)
{
    WriteText(sink, text);
}

std::string Bounds(const ValueRange &range, bool with_unit, bool exact = false)
{
    std::string text;
    TextSink sink = {Append, &text};
    WriteBounds(&sink, &range, with_unit, exact);
    return text;
}

// The oracle's shortest text of a bound: std::to_chars, in the range's
// precision, in plain notation.
std::string Shortest(double value, bool single_precision)
{
    char text[64];
    std::to_chars_result done = single_precision ? std::to_chars(text, text + sizeof text, (float)value, std::chars_format::fixed)
                                                 : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, done.ptr);
}

std::string RefusalWords(const Refusal &refusal)
{
    std::string text;
    TextSink sink = {Append, &text};
    WriteRefusalWords(&sink, &refusal, Quote);
    return text;
}

ValueRange Range(double lowest, bool lowest_included, double highest, bool highest_included, const char *unit)
{
    ValueRange range = {lowest, lowest_included, highest, highest_included, false, false, unit, false, 0};
    return range;
}

TEST(Bounds, WordsFromTheNumbers)
{
    ValueRange unit_each = Range(0.5, false, 70, true, " MHz");
    unit_each.unit_at_each_bound = true;
    ValueRange single = Range(0.1f, false, 30.7f, true, " MHz");
    single.single_precision = true;
    struct Case {
        ValueRange range;
        bool with_unit;
        const char *words;
    } cases[] = {
        {Range(2, true, 500, true, " ohms"), true, "2 to 500 ohms"},
        {Range(2, true, 500, true, " ohms"), false, "2 to 500"},
        {Range(-7.25, true, 1e6, true, " ps"), true, "-7.25 to 1000000 ps"},
        {Range(0.5, false, 70, true, " MHz"), true, "above 0.5, up to 70 MHz"},
        {unit_each, true, "above 0.5 MHz, up to 70 MHz"},
        {unit_each, false, "above 0.5, up to 70"},
        {Range(1, true, 2, false, ""), true, "1 to below 2"},
        {Range(1, false, 2, false, ""), true, "above 1, below 2"},
        // The shortest texts that read back to the single-precision values.
        {single, true, "above 0.1, up to 30.7 MHz"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Bounds(c.range, c.with_unit), c.words);
    // The lowest exactly, to ten decimals: 0.1f is 0.100000001490116...
    EXPECT_EQ(Bounds(single, true, true), "above 0.1000000015, up to 30.7 MHz");
}

// Every range of the real table refuses a value outside it in words made
// of its own numbers, as the oracle writes them.
TEST(Bounds, EveryRefusalSaysItsRangesNumbers)
{
    OptionTable table = TheOptions();
    int ranges = 0;
    for (int i = 0; i < table.count; ++i) {
        const OptionRow *row = &table.rows[i];
        for (int r = 0; r < row->range_count; ++r) {
            const ValueRange *range = &row->ranges[r];
            Refusal refusal = {};
            refusal.code = REFUSED_OUT_OF_RANGE;
            refusal.option = row;
            refusal.range = range;
            refusal.part = "";
            refusal.value = "9e99";
            std::string expected = std::string(row->name) + ": 9e99 is out of range: "
                                   + (range->lowest_included ? "" : "above ")
                                   + Shortest(range->lowest, range->single_precision)
                                   + (range->unit_at_each_bound ? range->unit : "")
                                   + (range->lowest_included ? " to " : ", up to ")
                                   + Shortest(range->highest, range->single_precision) + range->unit;
            EXPECT_EQ(RefusalWords(refusal), expected);
            ++ranges;
        }
    }
    EXPECT_EQ(ranges, 8);
}

TEST(Bounds, TheBandIsTheFrequencyRowsRange)
{
    OptionTable table = TheOptions();
    const ValueRange *band = &FrequencyRow(&table)->ranges[0];
    EXPECT_EQ((float)band->lowest, MIN_FREQUENCY_MHZ);
    EXPECT_EQ((float)band->highest, MAX_FREQUENCY_MHZ);
    std::string words;
    TextSink sink = {Append, &words};
    WriteRefusalReason(&sink, "60", FREQUENCY_OUTSIDE_BAND);
    WriteText(&sink, "|");
    WriteRefusalReason(&sink, "0.09", FREQUENCY_BELOW_BOUND);
    EXPECT_EQ(words, "outside the band: above " + Shortest(band->lowest, true) + " MHz, up to "
                         + Shortest(band->highest, true) + " MHz|outside the band: above 0.0900000036 MHz, up to "
                         + Shortest(band->highest, true) + " MHz");
}

}  // namespace

TEST(Options, FindsEveryRowButTheFrequencies)
{
    OptionTable table = TheOptions();
    for (int i = 0; i < table.count; ++i) {
        const OptionRow *row = &table.rows[i];
        const OptionRow *found = FindOption(&table, row->name, strlen(row->name));
        EXPECT_EQ(found, row->kind == OPTION_FREQUENCY ? NULL : row) << row->name;
    }
    EXPECT_EQ(FindOption(&table, "--resistor=75", 10), FindOption(&table, "--resistor", 10));
    EXPECT_EQ(FindOption(&table, "--resist", 8), nullptr);
}

// A frequency's work with no front end of its own: its report, and the
// measured block's refusal kept.
struct Worked {
    std::string text;
    std::string json;
    std::string lines;
    bool block_refused;
    Refusal refusal;
};

bool KeepBlockRefusal(void *context, const Refusal *refusal)
{
    Worked *worked = (Worked *)context;
    worked->block_refused = true;
    worked->refusal = *refusal;
    return true;
}

void WriteAll(void *context, const Session *session)
{
    Worked *worked = (Worked *)context;
    TextSink text = {Append, &worked->text};
    TextSink json = {Append, &worked->json};
    TextSink lines = {Append, &worked->lines};
    WriteSessionText(&text, session);
    WriteSessionJson(&json, session);
    WriteSessionLines(&lines, session);
}

Session session;

bool Work(const char *frequency, Worked *worked)
{
    worked->block_refused = false;
    WorkSteps steps = {worked, NULL, NULL, KeepBlockRefusal, NULL, WriteAll};
    return WorkOnFrequency(&session, frequency, &steps);
}

// A two-port file of a flat 0.1 reflection and 0.9 transmission, seven
// points from 10 to 16 MHz, the last without its line end.
const char BOARD[] =
    "! a board\n# MHz S RI R 50\n"
    "10 0.1 0 0.9 0 0.9 0 0.1 0\n11 0.1 0 0.9 0 0.9 0 0.1 0\n12 0.1 0 0.9 0 0.9 0 0.1 0\n"
    "13 0.1 0 0.9 0 0.9 0 0.1 0\n14 0.1 0 0.9 0 0.9 0 0.1 0\n15 0.1 0 0.9 0 0.9 0 0.1 0\n"
    "16 0.1 0 0.9 0 0.9 0 0.1 0";

TEST(Blocks, TheReportIsTheTablesBlocksInOrder)
{
    Settings settings = DefaultSettings();
    StartSession(&session, &settings);
    Worked worked;
    ASSERT_TRUE(Work("14", &worked));
    // Without a measurement its block is left out.
    std::string keys;
    for (int i = 0; i < REPORT_BLOCK_COUNT; ++i) {
        std::string key = std::string("\"") + REPORT_BLOCKS[i].name + "\": ";
        size_t at = worked.lines.find(key);
        EXPECT_EQ(at != std::string::npos, std::string(REPORT_BLOCKS[i].name) != "measured") << key;
        if (at != std::string::npos)
            keys += REPORT_BLOCKS[i].name + std::string(" ");
    }
    EXPECT_EQ(keys, "parts response ");
    EXPECT_EQ(worked.text.find("14 MHz\n"), 0u);
    EXPECT_NE(worked.text.find("\n  response      R 51 ohms, lossless coils\n"), std::string::npos);
    EXPECT_LT(worked.json.find("\"as_built\": {\"core\""), worked.json.find("\"response\": {"));
    std::string blocks;
    TextSink sink = {Append, &blocks};
    WriteBlocksJson(&sink);
    EXPECT_EQ(blocks, "[{\"name\": \"parts\", \"heading\": \"Parts\"}, {\"name\": \"response\", \"heading\": "
                      "\"Response\"}, {\"name\": \"measured\", \"heading\": \"Measurement\"}]");
}

// The same file in pieces of every size from one byte to the whole gives
// the same report, the measured block after the response.
TEST(Sources, AFileInPiecesOfAnySize)
{
    Settings settings = DefaultSettings();
    StartSession(&session, &settings);
    std::string first;
    for (size_t piece = 1; piece <= sizeof BOARD; piece += piece < 8 ? 1 : 37) {
        ASSERT_TRUE(OpenSessionMeasurement(&session, "board.s2p", NULL));
        Refusal refusal;
        for (size_t at = 0; at < sizeof BOARD - 1; at += piece) {
            size_t length = sizeof BOARD - 1 - at < piece ? sizeof BOARD - 1 - at : piece;
            ASSERT_TRUE(FeedSessionMeasurement(&session, BOARD + at, length, &refusal));
        }
        ASSERT_TRUE(FinishSessionMeasurement(&session, &refusal));
        Worked worked;
        ASSERT_TRUE(Work("14", &worked));
        EXPECT_FALSE(worked.block_refused);
        size_t measured = worked.text.find("\n  measured      board.s2p");
        EXPECT_GT(measured, worked.text.find("\n  response ")) << worked.text;
        if (first.empty())
            first = worked.text;
        EXPECT_EQ(worked.text, first) << piece;
    }
    // A frequency the sweep does not reach: the block is refused at the
    // line of the nearest point, and left out.
    Worked worked;
    ASSERT_TRUE(Work("9", &worked));
    ASSERT_TRUE(worked.block_refused);
    EXPECT_EQ(RefusalWords(worked.refusal), "board.s2p:3: the sweep covers 10 to 16 MHz, not 9 MHz");
    EXPECT_EQ(worked.lines.find("\"measured\""), std::string::npos);
    CloseSessionMeasurement(&session);
}

TEST(Sources, ARefusedFileSaysWhereAndWhy)
{
    Settings settings = DefaultSettings();
    StartSession(&session, &settings);
    ASSERT_TRUE(OpenSessionMeasurement(&session, "board.s2p", NULL));
    Refusal refusal;
    const char bad[] = "# MHz S RI R 50\n14 0.1 0.2 0.3 0.4 0.5 0.6 0.7 O.8\n";
    EXPECT_FALSE(FeedSessionMeasurement(&session, bad, sizeof bad - 1, &refusal));
    EXPECT_EQ(RefusalWords(refusal).rfind("board.s2p:2: ", 0), 0u) << RefusalWords(refusal);
    // Refused once, it takes nothing more, and says nothing more.
    EXPECT_FALSE(FeedSessionMeasurement(&session, "x", 1, &refusal));
    EXPECT_EQ(refusal.code, REFUSED_NOTHING);
    EXPECT_FALSE(FinishSessionMeasurement(&session, &refusal));
    EXPECT_EQ(refusal.code, REFUSED_NOTHING);
    CloseSessionMeasurement(&session);
    // A source without lines (a device) names none.
    refusal.code = REFUSED_FILE;
    refusal.file = "vna";
    refusal.file_error.line = 0;
    strcpy(refusal.file_error.reason, "no answer");
    EXPECT_EQ(RefusalWords(refusal), "vna: no answer");
}

// What a text says of an option: on the command line what is typed, on
// the page the field's label in quotes; a refused value the same way.
TEST(Words, OptionsNamedInTheCommandsWordsOrThePages)
{
    OptionTable table = TheOptions();
    std::string command, page;
    TextSink command_sink = {Append, &command};
    TextSink page_sink = {Append, &page};
    const char text[] = "with {--measured}, give {--turns} or {--sweep}; {bounds}";
    const OptionRow *resistor = FindOption(&table, "--resistor", 10);
    WriteOptionText(&command_sink, text, resistor, COMMAND_WORDS);
    WriteOptionText(&page_sink, text, resistor, PAGE_WORDS);
    EXPECT_EQ(command, "with --measured FILE, give --turns N or --sweep START:STOP:POINTS; 1 to 1000");
    EXPECT_EQ(page, "with \"Open a measurement\", give \"Turns wound on each coil\" or \"Sweep in MHz, "
                    "START:STOP:POINTS\"; 1 to 1000");

    Request request = DefaultRequest();
    Refusal refusal;
    char value[] = "0";
    ASSERT_FALSE(ReadOption(&request, resistor, value, &refusal));
    std::string words;
    TextSink words_sink = {Append, &words};
    WriteRefusalWords(&words_sink, &refusal, Quote, PAGE_WORDS);
    EXPECT_EQ(words, "Resistors in ohms: 0 is out of range: 1 to 1000 ohms");
    EXPECT_EQ(RefusalWords(refusal), "--resistor: 0 is out of range: 1 to 1000 ohms");
}

// The measured block names the turns as the session's front end does.
TEST(Words, TheMeasuredBlockNamesTheTurnsGiven)
{
    static MeasuredFigures figures;
    memset(&figures, 0, sizeof figures);
    figures.file = "board.s2p";
    figures.port_count = 2;
    figures.has_arms = true;
    for (ArmFigures *arm : {&figures.bridge, &figures.shunt}) {
        arm->advice = ADVICE_NONE;
        arm->advice_allowed = true;
        arm->turns_now = 0;
        arm->needed_microhenries = 0.5;
    }
    static View view;
    for (const char *turns : {"--turns N", "\"Turns wound on each coil\""}) {
        StartView(&view, "measured");
        const SettingNames names = {turns};
        BuildMeasuredView(&view, &figures, &names);
        std::string text;
        TextSink sink = {Append, &text};
        WriteViewText(&sink, &view);
        EXPECT_NE(text.find(std::string("L1: wind it to 0.500 uH (give ") + turns + " for the turns to change)"),
                  std::string::npos)
            << text;
    }
}

// The files the work writes are the table's, each whole or not at all.
TEST(Files, EachFileItsRowAndNoneUnbuilt)
{
    EXPECT_TRUE(SessionWritesFile(REQUEST_S2P));
    EXPECT_TRUE(SessionWritesFile(REQUEST_SVG));
    EXPECT_TRUE(SessionWritesFile(REQUEST_SPICE));
    EXPECT_TRUE(SessionWritesFile(REQUEST_SHEET));
    EXPECT_FALSE(SessionWritesFile(REQUEST_MEASURED));
    Settings settings = DefaultSettings();
    StartSession(&session, &settings);
    std::string file;
    TextSink sink = {Append, &file};
    // Nothing calculated yet: nothing built.
    EXPECT_FALSE(WriteSessionFile(&sink, &session, REQUEST_SPICE));
    EXPECT_EQ(file, "");
    Worked worked;
    ASSERT_TRUE(Work("14", &worked));
    EXPECT_FALSE(WriteSessionFile(&sink, &session, REQUEST_MEASURED));
    EXPECT_EQ(file, "");
    const char *const starts[] = {"! Vantrel", "<?xml", "* Bridged-T diplexer for 14 MHz, as built\n",
                                  "<!DOCTYPE html>\n"};
    const RequestFile files[] = {REQUEST_S2P, REQUEST_SVG, REQUEST_SPICE, REQUEST_SHEET};
    for (int i = 0; i < 4; ++i) {
        file.clear();
        EXPECT_TRUE(WriteSessionFile(&sink, &session, files[i]));
        EXPECT_EQ(file.rfind(starts[i], 0), 0u) << file.substr(0, 60);
    }
    // The sheet at the settings' power.
    settings.watts = 5;
    SetSessionSettings(&session, &settings);
    ASSERT_TRUE(Work("14", &worked));
    file.clear();
    EXPECT_TRUE(WriteSessionFile(&sink, &session, REQUEST_SHEET));
    EXPECT_NE(file.find("what it takes at 5 W from a 50-ohm source"), std::string::npos);
}
