// The build sheet as one page of HTML: its style, the heading, the
// circuit, the parts to buy, the winding, the tuning steps and the
// report's blocks, one function a section.
#include "sheet.h"

#include "drawing.h"

#include "design/capacitor_grade.h"
#include "report/report.h"
#include "num/units.h"
#include "num/utf8.h"

#include <string.h>

namespace {

// Sized to print on one page of A4 or Letter, whichever is smaller each
// way (190 x 259 mm inside 10 mm margins); the screen shows the same.
// The report's lines wrap where one is longer than the page is wide
// (within a word too: a file's name), and are smaller where they are
// many.
const char PAGE_START[] = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
const char STYLE[] =
    "</title>\n<style>\n"
    "@page{margin:10mm}"
    "body{font:8pt/1.2 sans-serif;max-width:190mm;margin:auto}"
    "@media screen{body{margin:8mm auto}}"
    "h1{font-size:13pt;margin:0}"
    "small{font:8pt sans-serif}"
    "h2{font-size:9.5pt;margin:1.5mm 0 .5mm;border-bottom:.3mm solid}"
    "p,ol{margin:.8mm 0}"
    "ol{padding-left:5mm}"
    ".row{display:flex;gap:4mm;align-items:start}"
    ".row>svg{flex:none}"
    "table{border-collapse:collapse;width:100%}"
    "th,td{text-align:left;vertical-align:top;padding:.3mm 1mm;border-bottom:.2mm solid #999}"
    "th{white-space:nowrap}"
    "pre{font-size:6.2pt;line-height:1.1;margin:0;white-space:pre-wrap;overflow-wrap:anywhere}"
    ".many{font-size:5.6pt}\n"
    "</style>\n</head>\n<body>\n";
const char PAGE_END[] = "</body>\n</html>\n";

const char PORTS_TEXT[] =
    "<p>Port 1 (P1) and port 2 (P2) are the 50-ohm connectors, the first and second port of the VNA, the .s2p "
    "file and the SPICE subcircuit. R1 and R2 meet at J, the shunt arm goes from J to ground.</p>\n</div>\n";

// The report's rows the page has room for below the sections above it,
// at the pre's size and, where they are more, at its smaller one (each
// two rows short of what Chromium prints on Letter), and the characters
// a row holds at either size across the page.
const int REPORT_ROWS = 60;
const int MANY_REPORT_ROWS = 66;
const int ROW_CHARACTERS = 140;
// The measured block's lines kept when the whole block does not fit:
// the arms as measured and the advice, with the turns it counts from and
// its steps.
const char *const MEASURED_KEPT[] = {"bridge",    "shunt", "arm_impedance", "advice", "turns_assumed",
                                     "capacitor", "step",  "if_followed"};
const char MEASURED_VIEW[] = "measured";

const int WATTS_DECIMALS = 2;
const int VOLTS_DECIMALS = 1;
const int WIRE_DECIMALS = 3;
const int LENGTH_DECIMALS = 0;
const int INCH_DECIMALS = 1;
const double SQRT_2 = 1.4142135623730951;

// What is written through it goes on as HTML text: &, < and > escaped.
void WriteEscaped(void *context, const char *text, size_t length)
{
    const TextSink *out = static_cast<const TextSink *>(context);
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        const char *entity = text[i] == '&' ? "&amp;" : text[i] == '<' ? "&lt;" : text[i] == '>' ? "&gt;" : NULL;
        if (entity == NULL)
            continue;
        out->write(out->context, text + start, i - start);
        WriteText(out, entity);
        start = i + 1;
    }
    out->write(out->context, text + start, length - start);
}

TextSink EscapingSink(const TextSink *out)
{
    TextSink sink = {WriteEscaped, const_cast<TextSink *>(out)};
    return sink;
}

void WriteTitle(const TextSink *sink, const PartsReport *report)
{
    WriteText(sink, "Bridged-T diplexer for ");
    WriteFormatted(sink, FormatRoundTrip, report->frequency_mhz);
    WriteText(sink, " MHz: build sheet");
}

void WriteHeading(const TextSink *sink, const SheetInput *input)
{
    WriteText(sink, "<h1>");
    WriteTitle(sink, input->report);
    if (input->made_by != NULL) {
        TextSink escaped = EscapingSink(sink);
        WriteText(sink, " <small>");
        WriteText(&escaped, input->made_by);
        WriteText(sink, "</small>");
    }
    WriteText(sink, "</h1>\n");
}

void WriteCircuit(const TextSink *sink, const SheetInput *input)
{
    WriteText(sink, "<div class=\"row\">\n");
    WriteSchematic(sink, input->report, input->circuit->r1_ohms, input->circuit->r2_ohms);
    WriteText(sink, PORTS_TEXT);
}

void WriteWatts(const TextSink *sink, const char *part, double watts)
{
    WriteText(sink, part);
    WriteFixed(sink, watts, WATTS_DECIMALS);
    WriteText(sink, " W");
}

void WriteAtMhz(const TextSink *sink, double hz)
{
    WriteText(sink, " at ");
    WriteFormatted(sink, FormatResponseMhz, hz / HZ_PER_MHZ);
    WriteText(sink, " MHz");
}

void WriteResistorRow(const TextSink *sink, const SheetInput *input, const PartStress *at_f, const StressPeaks *peaks)
{
    WriteText(sink, "<tr><th>R1, R2</th><td>");
    WriteFormatted(sink, FormatRoundTrip, input->circuit->r1_ohms);
    if (input->circuit->r2_ohms != input->circuit->r1_ohms) {
        WriteText(sink, " and ");
        WriteFormatted(sink, FormatRoundTrip, input->circuit->r2_ohms);
    }
    WriteText(sink, " ohms, non-inductive (metal film or carbon composition): ");
    WriteWatts(sink, "R1 ", at_f->r1_watts);
    WriteWatts(sink, ", R2 ", at_f->r2_watts);
    WriteAtMhz(sink, at_f->frequency_hz);
    WriteWatts(sink, "; in the sweep up to R1 ", peaks->r1.r1_watts);
    WriteAtMhz(sink, peaks->r1.frequency_hz);
    WriteWatts(sink, " and R2 ", peaks->r2.r2_watts);
    WriteAtMhz(sink, peaks->r2.frequency_hz);
    WriteText(sink, ", fed at port 1: rate both for the larger</td></tr>\n");
}

void WriteVolts(const TextSink *sink, const char *part, double volts)
{
    WriteText(sink, part);
    WriteFixed(sink, volts, VOLTS_DECIMALS);
    WriteText(sink, " V RMS (");
    WriteFixed(sink, volts * SQRT_2, VOLTS_DECIMALS);
    WriteText(sink, " V peak)");
}

void WriteCapacitorRow(const TextSink *sink, const SheetInput *input, const PartStress *at_f)
{
    const AsBuilt *built = &input->report->as_built;
    WriteText(sink, "<tr><th>C1, C2</th><td>");
    WriteFormatted(sink, FormatPicofarads, built->capacitor_picofarads);
    if (built->added_picofarads != 0) {
        WriteText(sink, " pF + ");
        WriteFormatted(sink, FormatPicofarads, built->added_picofarads);
        WriteText(sink, " pF in parallel (");
        WriteFormatted(sink, FormatPicofarads, built->picofarads);
        WriteText(sink, " pF)");
    } else {
        WriteText(sink, " pF");
    }
    WriteText(sink, ", ");
    WriteText(sink, CAPACITOR_DIELECTRIC);
    WriteText(sink, ", ");
    WriteFormatted(sink, FormatRoundTrip, CAPACITOR_TOLERANCE_PERCENT);
    WriteText(sink, " %: ");
    WriteVolts(sink, "C1 ", at_f->c1_volts);
    WriteVolts(sink, ", C2 ", at_f->c2_volts);
    WriteAtMhz(sink, at_f->frequency_hz);
    WriteText(sink, ": rated above the peak</td></tr>\n");
}

// "11 turns of AWG 16 (1.338 mm) enamelled copper on a T68-6 core (yellow)"
void WriteWound(const TextSink *sink, const CoilChoice *coil)
{
    WriteFormatted(sink, FormatRoundTrip, coil->turns);
    WriteText(sink, " turns");
    if (coil->wire.awg != 0) {
        WriteText(sink, " of AWG ");
        WriteFormatted(sink, FormatRoundTrip, coil->wire.awg);
        WriteText(sink, " (");
        WriteFixed(sink, coil->wire.diameter_mm, WIRE_DECIMALS);
        WriteText(sink, " mm) enamelled copper");
    }
    WriteText(sink, " on a ");
    WriteText(sink, coil->core->name);
    WriteText(sink, " core");
    const CoreColour *colour = CoreColourOf(coil->core->mix);
    if (colour != NULL) {
        WriteText(sink, " (");
        WriteText(sink, colour->name);
        WriteText(sink, ")");
    }
}

void WriteCoilRow(const TextSink *sink, const CoilChoice *coil)
{
    WriteText(sink, "<tr><th>L1, L2</th><td>");
    WriteWound(sink, coil);
    WriteText(sink, ", ");
    WriteFormatted(sink, FormatCoilMicrohenries, coil->microhenries);
    WriteText(sink, " uH, ");
    if (coil->wire.awg != 0) {
        WriteFixed(sink, coil->wire.length_mm, LENGTH_DECIMALS);
        WriteText(sink, " mm (");
        WriteFixed(sink, coil->wire.length_mm / MM_PER_INCH, INCH_DECIMALS);
        WriteText(sink, " in) of wire for each, ");
        WriteFormatted(sink, FormatRoundTrip, LEAD_MILLIMETRES);
        WriteText(sink, " mm of it for each lead");
    } else {
        WriteText(sink, "needs wire thinner than AWG ");
        WriteFormatted(sink, FormatRoundTrip, MAGNET_WIRES[MAGNET_WIRE_COUNT - 1].awg);
    }
    WriteText(sink, "</td></tr>\n");
}

void WriteParts(const TextSink *sink, const SheetInput *input, const CoilChoice *coil)
{
    PartStress at_f = ComputePartStress(input->circuit, input->report->frequency_mhz * HZ_PER_MHZ, input->watts);
    StressPeaks peaks = FindStressPeaks(input->circuit, input->sweep, input->watts);
    WriteText(sink, "<h2>Parts</h2>\n<table>\n<tr><th>part</th><th>to buy or wind, and what it takes at ");
    WriteFormatted(sink, FormatRoundTrip, input->watts);
    WriteText(sink, " W from a 50-ohm source</th></tr>\n");
    WriteResistorRow(sink, input, &at_f, &peaks);
    WriteCapacitorRow(sink, input, &at_f);
    WriteCoilRow(sink, coil);
    WriteText(sink, "</table>\n");
}

// A shown line of the parts view by its key, its cells as the report
// shows them, parted by ": "; false when there is none.
bool WriteViewLineCells(const TextSink *sink, const View *view, const char *key, const char *before)
{
    for (int i = 0; i < view->line_count; ++i) {
        const ViewLine *line = &view->lines[i];
        if (!line->shown || strcmp(line->key, key) != 0)
            continue;
        const char *separator = before;
        for (int c = 0; c < line->cell_count; ++c) {
            if (line->cells[c].length == 0 && line->cells[c].lead == NULL)
                continue;
            WriteText(sink, separator);
            WriteCellText(sink, view, &line->cells[c]);
            separator = ": ";
        }
        return true;
    }
    return false;
}

// The steps from the parts to a board on its frequency.
void WriteSteps(const TextSink *sink, const PartsReport *report, const View *parts)
{
    TextSink escaped = EscapingSink(sink);
    WriteText(sink, "<div>\n<h2>Winding and tuning</h2>\n<ol>\n<li>Wind each coil a turn a pass through the hole, "
                    "spread evenly, the leads side by side at a gap.</li>\n<li>Build it as drawn, every lead short "
                    "(1 cm is about 10 nH), the shunt arm and both connectors grounded at one point.</li>\n"
                    "<li>To land on ");
    WriteFormatted(sink, FormatRoundTrip, report->frequency_mhz);
    WriteText(sink, " MHz each coil should be ");
    WriteViewLineCells(&escaped, parts, "tuning", "");
    if (WriteViewLineCells(&escaped, parts, "tuning_turns", " ("))
        WriteText(sink, ")");
    WriteText(sink, ".</li>\n<li>Sweep port 1 to port 2 with a VNA: |S21| peaks and |S11| dips at the crossover, ");
    WriteFormatted(sink, FormatCrossoverMhz, report->as_built.crossover_mhz);
    WriteText(sink, " MHz with these parts; squeezing both coils' turns lowers it, spreading them raises it."
                    "</li>\n</ol>\n</div>\n");
}

// What a sink is given, counted in characters: the views' texts are
// UTF-8, every character one byte that does not continue another.
void CountCharacters(void *context, const char *text, size_t length)
{
    int *count = static_cast<int *>(context);
    for (size_t i = 0; i < length; ++i)
        *count += !IsUtf8Continuation(text[i]);
}

// The rows a line takes on the page, its new line's character aside.
int LineRows(const View *view, const ViewLine *line)
{
    int characters = -1;
    TextSink counter = {CountCharacters, &characters};
    WriteViewLineText(&counter, view, line);
    return characters / ROW_CHARACTERS + 1;
}

bool IsKept(const ViewLine *line)
{
    for (const char *key : MEASURED_KEPT) {
        if (strcmp(line->key, key) == 0)
            return true;
    }
    return false;
}

// Whether the line goes on the sheet: any line of a block shown whole,
// the arms and the advice of one that is not.
bool OnSheet(const ViewLine *line, bool whole)
{
    return line->shown && (whole || IsKept(line));
}

int ViewRows(const View *view, bool whole)
{
    int rows = 0;
    for (int i = 0; i < view->line_count; ++i) {
        if (OnSheet(&view->lines[i], whole))
            rows += LineRows(view, &view->lines[i]);
    }
    return rows;
}

// The report's blocks as the command prints them, every figure of them,
// smaller where they are many; but for a measurement's block that even
// so leaves too few rows, of which the arms and the advice.
void WriteReportBlocks(const TextSink *sink, const SheetInput *input)
{
    TextSink escaped = EscapingSink(sink);
    int rows = 0;
    for (int i = 0; i < input->view_count; ++i)
        rows += ViewRows(input->views[i], true);
    WriteText(sink, "<h2>The report</h2>\n<pre");
    WriteText(sink, rows <= REPORT_ROWS ? ">" : " class=\"many\">");
    for (int i = 0; i < input->view_count; ++i) {
        const View *view = input->views[i];
        bool whole = rows <= MANY_REPORT_ROWS || strcmp(view->name, MEASURED_VIEW) != 0;
        for (int k = 0; k < view->line_count; ++k) {
            if (OnSheet(&view->lines[k], whole))
                WriteViewLineText(&escaped, view, &view->lines[k]);
        }
    }
    WriteText(sink, "</pre>\n");
}

}  // namespace

bool WriteBuildSheet(const TextSink *sink, const SheetInput *input)
{
    const PartsReport *report = input->report;
    if (!report->has_as_built)
        return false;
    const CoilChoice *coil = &report->coils[report->as_built.coil];
    if (input->view_count < 1)
        return false;

    WriteText(sink, PAGE_START);
    WriteTitle(sink, report);
    WriteText(sink, STYLE);
    WriteHeading(sink, input);
    WriteCircuit(sink, input);
    WriteParts(sink, input, coil);
    // The winding beside how to wind and tune it.
    WriteText(sink, "<div class=\"row\">\n");
    WriteWinding(sink, coil);
    WriteSteps(sink, report, input->views[0]);
    WriteText(sink, "</div>\n");
    WriteReportBlocks(sink, input);
    WriteText(sink, PAGE_END);
    return true;
}
