// A row added to the table of options, as a newcomer adds one, shows in
// the help, is read by the command's own parser (command/options.cpp) by
// its range, is refused in words made of its numbers, and is in the
// table the page makes its fields from.
#include "command/options.h"

#include <gtest/gtest.h>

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

// The real table and, after its last row, a tolerance in percent, read
// as --coil-q's value is (into the coils' Q, by the row's own range).
std::vector<OptionRow> RowsWithSpread()
{
    OptionTable real = TheOptions();
    std::vector<OptionRow> rows(real.rows, real.rows + real.count);
    OptionTable table = {rows.data(), (int)rows.size()};
    OptionRow spread = *FindOption(&table, "--coil-q", 8);
    spread.name = "--spread";
    spread.ranges[0].lowest = 1;
    spread.ranges[0].highest = 20;
    spread.ranges[0].unit = " %";
    spread.synopsis = "--spread PERCENT";
    spread.description = "the parts' tolerance, in percent ({bounds};\nnone unless given)";
    spread.field.label = "Tolerance in percent";
    spread.field.placeholder = "none";
    rows.push_back(spread);
    return rows;
}

// The arguments as main gets them; they outlive the line, which points
// into them.
CommandVerdict Parse(const OptionTable *table, std::vector<std::string> arguments, CommandLine *line)
{
    static std::vector<std::string> kept;
    static std::vector<char *> argv;
    kept = arguments;
    kept.insert(kept.begin(), "vantrel-parts");
    argv.clear();
    for (std::string &argument : kept)
        argv.push_back(&argument[0]);
    return ReadCommandLine(table, (int)argv.size(), argv.data(), line);
}

}  // namespace

TEST(OptionTable, ANewRowShowsInTheHelpTheParserAndThePage)
{
    std::vector<OptionRow> rows = RowsWithSpread();
    OptionTable table = {rows.data(), (int)rows.size()};

    std::string help;
    TextSink sink = {Append, &help};
    WriteOptionsUsage(&sink, &table);
    const char entry[] = "  --port-delay PS[,PS2]\n"
                         "                     the delay, in ps, of what the VNA's calibration left\n"
                         "                     at both ports or at port 1 and port 2 (an adapter, a\n"
                         "                     trace, a cable); fitted from the file unless given\n"
                         "  --spread PERCENT   the parts' tolerance, in percent (1 to 20;\n"
                         "                     none unless given)\n";
    EXPECT_EQ(help.substr(help.size() - (sizeof entry - 1)), entry);

    CommandLine line;
    ASSERT_EQ(Parse(&table, {"--spread", " 7.5 ", "14"}, &line), COMMAND_RUN);
    EXPECT_EQ(line.request.settings.coil_q, 7.5);
    EXPECT_EQ(line.frequency_count, 1);
    ASSERT_EQ(Parse(&table, {"--spread=20", "14"}, &line), COMMAND_RUN);
    EXPECT_EQ(line.request.settings.coil_q, 20);
    // The real table knows no such option.
    OptionTable real = TheOptions();
    EXPECT_EQ(Parse(&real, {"--spread=5", "14"}, &line), COMMAND_USAGE_ERROR);

    // Refused by the row's own numbers, in words made of them.
    Request request = DefaultRequest();
    Refusal refusal;
    char value[] = "30";
    EXPECT_FALSE(ReadOption(&request, &rows.back(), value, &refusal));
    std::string words;
    TextSink words_sink = {Append, &words};
    WriteRefusalWords(&words_sink, &refusal, Quote);
    EXPECT_EQ(words, "--spread: 30 is out of range: 1 to 20 %");
    EXPECT_EQ(Parse(&table, {"--spread", "0.5", "14"}, &line), COMMAND_USAGE_ERROR);

    std::string page;
    TextSink page_sink = {Append, &page};
    WriteOptionsJson(&page_sink, &table);
    const char field[] = ", {\"option\": \"--spread\", \"hint\": \"the parts' tolerance, in percent (1 to 20; none "
                         "unless given)\", \"field\": {\"id\": \"spread\", \"label\": \"Tolerance in percent\", "
                         "\"placeholder\": \"none\", \"group\": \"circuit\", \"decimal\": true}}]";
    EXPECT_EQ(page.substr(page.size() - (sizeof field - 1)), field);
}

// The help's entries of the real table, their bounds from the numbers:
// the lines the command prints, held to their words.
TEST(OptionTable, TheHelpsEntriesTakeTheirBoundsFromTheRows)
{
    OptionTable table = TheOptions();
    std::string help;
    TextSink sink = {Append, &help};
    WriteOptionsUsage(&sink, &table);
    for (const char *entry : {
             "  --resistor OHMS    each of the two series resistors (1 to 1000;\n"
             "                     51 unless given)\n",
             "  --coil-q Q         the coils' quality (5 to 1000; lossless unless given)\n",
             "                     MHz, evenly spaced as a VNA sweeps (above 0, up to 1000;\n"
             "                     2 to 100001 points); unless given, the VNA sweeps f/3\n"
             "                     to 3f, and the files take 1001 points over the\n",
             "                     L2 (1 to 1000), for the advice; the report's choice\n",
             "  --help             show this help and exit\n"
             "  --version          show the version and exit\n"
             "\n"
             "For one frequency alone:\n"
             "  --s2p FILE ",
         })
        EXPECT_NE(help.find(entry), std::string::npos) << entry;
    std::string hint;
    TextSink hint_sink = {Append, &hint};
    WriteOptionText(&hint_sink, FrequencyRow(&table)->description, FrequencyRow(&table), PAGE_WORDS);
    EXPECT_EQ(hint, "Above 0.09 up to 54 MHz, with a full stop as decimal point.");
}
