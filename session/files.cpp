// The files of a frequency's work, one row a file it writes, each over
// the settings' sweep: the Touchstone file and the plot of the response,
// the SPICE netlist and the build sheet. The command writes the rows its
// options ask for and the page offers each, so both write the same bytes.
#include "session.h"

#include "block_views.h"
#include "response_files.h"

#include "num/units.h"
#include "res/version.h"
#include "sheet/sheet.h"
#include "spice/spice.h"

namespace {

// Who made the sheet, in its heading.
const char SHEET_MADE_BY[] = VANTREL_PRODUCT " " VANTREL_VERSION_TEXT;

// The sweep of the files: the settings', or the default around the
// frequency (over the measurement's span where it is analysed).
Sweep SessionSweep(const Session *session)
{
    const Settings *settings = &session->settings;
    if (settings->has_sweep)
        return LinearSweep(settings->sweep_start_mhz * HZ_PER_MHZ, settings->sweep_stop_mhz * HZ_PER_MHZ,
                           settings->sweep_points);
    return ResponseSweep(session->report.frequency_mhz * HZ_PER_MHZ, session->analysed ? &session->points : NULL);
}

bool WriteTouchstoneFile(const TextSink *sink, const Session *session)
{
    Sweep sweep = SessionSweep(session);
    WriteAsBuiltTouchstone(sink, &session->report, &session->response, &sweep);
    return true;
}

bool WritePlotFile(const TextSink *sink, const Session *session)
{
    return WriteSessionPlot(sink, session, PLOT_WIDE);
}

// The netlist of the circuit as built. This is where a measured board
// comes in: with the measurement analysed, its fitted strays, leads and
// coils' self-capacitance are more elements of the same list (see
// spice/spice.h), once the measurement's figures carry them.
void MakeSessionNetlist(const Session *session, SpiceNetlist *netlist)
{
    MakeDiplexerNetlist(&session->response.as_built, &session->report, netlist);
}

bool WriteNetlistFile(const TextSink *sink, const Session *session)
{
    // Static: a netlist's comments make it large for a stack.
    static SpiceNetlist netlist;
    MakeSessionNetlist(session, &netlist);
    Sweep sweep = SessionSweep(session);
    WriteSpiceNetlist(sink, &netlist, &sweep);
    return true;
}

// The sheet with every block the report shows, in the command's words:
// it is one file wherever it is made.
bool WriteSheetFile(const TextSink *sink, const Session *session)
{
    const View *shown[MOST_REPORT_BLOCKS];
    int count = BuildSessionViews(session, COMMAND_WORDS, shown);
    Sweep sweep = SessionSweep(session);
    SheetInput input = {&session->report, &session->response.as_built, shown, count, &sweep,
                        session->settings.watts, SHEET_MADE_BY};
    return WriteBuildSheet(sink, &input);
}

struct FileWriter {
    RequestFile file;
    // Writes the file of a session with its circuit built.
    bool (*write)(const TextSink *sink, const Session *session);
};

const FileWriter FILE_WRITERS[] = {
    {REQUEST_S2P, WriteTouchstoneFile},
    {REQUEST_SVG, WritePlotFile},
    {REQUEST_SPICE, WriteNetlistFile},
    {REQUEST_SHEET, WriteSheetFile},
    {REQUEST_SAVE, WriteSessionSweep},
};

const FileWriter *WriterOf(RequestFile file)
{
    for (const FileWriter &writer : FILE_WRITERS) {
        if (writer.file == file)
            return &writer;
    }
    return NULL;
}

}  // namespace

bool SessionBuilt(const Session *session)
{
    return session->calculated && session->response.has_as_built;
}

bool SessionWritesFile(RequestFile file)
{
    return WriterOf(file) != NULL;
}

bool WriteSessionFile(const TextSink *sink, const Session *session, RequestFile file)
{
    const FileWriter *writer = WriterOf(file);
    return writer != NULL && SessionBuilt(session) && writer->write(sink, session);
}

bool WriteSessionPlot(const TextSink *sink, const Session *session, PlotLayout layout)
{
    if (!SessionBuilt(session))
        return false;
    Sweep sweep = SessionSweep(session);
    const Measurement *measurement = session->analysed ? &session->points : NULL;
    return WriteResponseSvg(sink, &session->report, &session->response, &sweep, measurement,
                            SessionMeasuredFigures(session), layout);
}
