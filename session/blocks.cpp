// The report's blocks: one table, in the order they show, each with what
// works its figures out and the builder of its view; and the report's
// three renderings of those views, block by block.
#include "session.h"

#include "block_views.h"
#include "blocks.h"
#include "circuits.h"

#include "num/text_append.h"
#include "num/units.h"

#include <string.h>

namespace {

// One report at a time: the measurement's figures, which only its view
// reads, are large for a stack, and so is a view (below the table).
MeasuredFigures measured;

BlockVerdict ChooseSessionParts(Session *session, Refusal *)
{
    ChooseParts(session->frequency_mhz, &session->report);
    return BLOCK_SHOWN;
}

void BuildParts(View *view, const Session *session, const SettingNames *)
{
    BuildPartsView(view, session->text, &session->report);
}

BlockVerdict ComputeSessionResponse(Session *session, Refusal *)
{
    ComputeResponse(&session->report, session->settings.resistor_ohms, session->settings.coil_q,
                    &session->response);
    return BLOCK_SHOWN;
}

void BuildResponse(View *view, const Session *session, const SettingNames *)
{
    BuildResponseView(view, &session->response);
}

// The measurement's points, when they cover the frequency, analysed
// there: the turns are the settings' or else the report's choice.
BlockVerdict AnalyseSessionMeasurement(Session *session, Refusal *refusal)
{
    const SessionSource *source = &session->source;
    session->analysed = false;
    if (source->kind == NULL || !source->finished)
        return BLOCK_LEFT_OUT;
    const PartsReport *report = &session->report;
    refusal->file = source->name;
    if (!source->kind->covers(source->state, report->frequency_mhz * HZ_PER_MHZ, &refusal->file_error)) {
        refusal->code = REFUSED_FILE;
        return BLOCK_REFUSED;
    }
    session->points = source->kind->points(source->state, source->name);
    const Settings *settings = &session->settings;
    int wound = report->has_as_built ? report->as_built.turns : 0;
    double chosen = report->has_as_built ? report->as_built.picofarads : 0;
    MeasuredDesign design = {report->frequency_mhz, settings->resistor_ohms, report->microhenries, report->picofarads,
                             {settings->turns[0] != 0 ? settings->turns[0] : wound,
                              settings->turns[1] != 0 ? settings->turns[1] : wound},
                             chosen, settings->has_port_delay, {settings->port_delay_ps[0], settings->port_delay_ps[1]},
                             settings->turns[0] == 0 && settings->turns[1] == 0 && wound > 0,
                             report->has_as_built ? report->as_built.microhenries : 0, wound};
    if (AnalyseMeasurement(&session->points, &design, &measured) != MEASURED_ANALYSED) {
        // The source has checked the sweep already; this is the last guard.
        refusal->code = REFUSED_SWEEP_NOT_COVERED;
        return BLOCK_REFUSED;
    }
    session->analysed = true;
    return BLOCK_SHOWN;
}

void BuildMeasured(View *view, const Session *, const SettingNames *names)
{
    BuildMeasuredView(view, &measured, names);
}

// Room for the longest mention of a setting: a field's label in quotes.
const size_t MENTION_CAPACITY = 80;

struct Mention {
    char text[MENTION_CAPACITY];
    size_t length;
};

void AppendToMention(void *context, const char *text, size_t length)
{
    Mention *mention = (Mention *)context;
    mention->length = AppendBounded(mention->text, MENTION_CAPACITY, mention->length, text, length);
}

// How the option of that name is named in the words given.
void MentionOption(Mention *mention, const char *name, OptionWords words)
{
    OptionTable table = TheOptions();
    mention->text[0] = '\0';
    mention->length = 0;
    TextSink sink = {AppendToMention, mention};
    WriteOptionMention(&sink, FindOption(&table, name, strlen(name)), words);
}

}  // namespace

const ReportBlock REPORT_BLOCKS[] = {
    {"parts", "Parts", ChooseSessionParts, BuildParts},
    {"response", "Response", ComputeSessionResponse, BuildResponse},
    {"measured", "Measurement", AnalyseSessionMeasurement, BuildMeasured},
};
const int REPORT_BLOCK_COUNT = sizeof REPORT_BLOCKS / sizeof REPORT_BLOCKS[0];
static_assert(sizeof REPORT_BLOCKS / sizeof REPORT_BLOCKS[0] <= MOST_REPORT_BLOCKS, "room for every block");

namespace {

// A view for each of the table's blocks.
View views[sizeof REPORT_BLOCKS / sizeof REPORT_BLOCKS[0]];

}  // namespace

int BuildSessionViews(const Session *session, OptionWords words, const View **shown)
{
    static Mention turns;
    MentionOption(&turns, "--turns", words);
    const SettingNames names = {turns.text};
    int count = 0;
    for (int i = 0; i < REPORT_BLOCK_COUNT; ++i) {
        if (!session->shown[i])
            continue;
        StartView(&views[i], REPORT_BLOCKS[i].name);
        REPORT_BLOCKS[i].build(&views[i], session, &names);
        shown[count++] = &views[i];
    }
    return count;
}

const MeasuredFigures *SessionMeasured(const Session *session)
{
    return session->calculated && session->analysed ? &measured : NULL;
}

const View *SessionMeasuredView(const Session *session)
{
    if (SessionMeasured(session) == NULL)
        return NULL;
    for (int i = 0; i < REPORT_BLOCK_COUNT; ++i) {
        if (REPORT_BLOCKS[i].build == BuildMeasured) {
            static Mention turns;
            MentionOption(&turns, "--turns", COMMAND_WORDS);
            const SettingNames names = {turns.text};
            StartView(&views[i], REPORT_BLOCKS[i].name);
            BuildMeasured(&views[i], session, &names);
            return &views[i];
        }
    }
    return NULL;
}

void WriteBlocksJson(const TextSink *sink)
{
    WriteText(sink, "[");
    for (int i = 0; i < REPORT_BLOCK_COUNT; ++i) {
        WriteText(sink, i > 0 ? ", {" : "{");
        WriteJsonKey(sink, "name");
        WriteJsonString(sink, REPORT_BLOCKS[i].name);
        WriteText(sink, ", ");
        WriteJsonKey(sink, "heading");
        WriteJsonString(sink, REPORT_BLOCKS[i].heading);
        WriteText(sink, "}");
    }
    WriteText(sink, "]");
}

void WriteSessionText(const TextSink *sink, const Session *session)
{
    const View *shown[MOST_REPORT_BLOCKS];
    int count = BuildSessionViews(session, COMMAND_WORDS, shown);
    for (int i = 0; i < count; ++i)
        WriteViewText(sink, shown[i]);
}

void WriteSessionJson(const TextSink *sink, const Session *session)
{
    const View *shown[MOST_REPORT_BLOCKS];
    int count = BuildSessionViews(session, COMMAND_WORDS, shown);
    WriteViewsJson(sink, shown, count);
}

void WriteSessionLines(const TextSink *sink, const Session *session)
{
    const View *shown[MOST_REPORT_BLOCKS];
    int count = BuildSessionViews(session, PAGE_WORDS, shown);
    WriteText(sink, "{");
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            WriteText(sink, ", ");
        WriteJsonKey(sink, shown[i]->name);
        WriteViewLinesJson(sink, shown[i]);
    }
    WriteText(sink, "}");
}

const MeasuredFigures *SessionMeasuredFigures(const Session *session)
{
    return session->analysed ? &measured : NULL;
}
