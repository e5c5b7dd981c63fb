// The response's block in both reports: for the ideal and the as-built
// circuit, the losses at the frequency, the through path's band and the
// worst return loss over the sweep. The text is for reading at the bench;
// the JSON keeps every figure to the last bit.
#include "report.h"

#include "rf/response.h"

#include <string.h>

namespace {

// Wide enough for "40.17 dB at 0.09000 MHz" and a space or two.
const int COLUMN_WIDTH = 24;
const int DB_DECIMALS = 2;
// No bench instrument resolves a return loss beyond this.
const double RETURN_LOSS_SHOWN_DB = 60;
// MHz are shown with at least this many significant digits.
const int MHZ_SIGNIFICANT_DIGITS = 4;
// Far below any frequency the sweep reaches; bounds the decimals.
const int MHZ_MOST_DECIMALS = 12;
const double DECADE = 10;

// A line of text built up a piece at a time, for padding whole cells.
struct Cell {
    char text[2 * NUMBER_TEXT_CAPACITY];
    size_t length;
};

void Append(Cell *cell, const char *text)
{
    size_t n = strlen(text);
    if (cell->length + n >= sizeof cell->text)
        n = sizeof cell->text - 1 - cell->length;
    memcpy(cell->text + cell->length, text, n);
    cell->length += n;
    cell->text[cell->length] = '\0';
}

// dB with two decimals; a loss a rounding below zero shows as 0.00.
void AppendDb(Cell *cell, double db)
{
    char text[NUMBER_TEXT_CAPACITY];
    double size = db < 0 ? -db : db;
    FormatFixed(text, sizeof text, size, DB_DECIMALS);
    if (db < 0 && strspn(text, "0.") != strlen(text))
        Append(cell, "-");
    Append(cell, text);
    Append(cell, " dB");
}

void AppendReturnLoss(Cell *cell, double db)
{
    if (db > RETURN_LOSS_SHOWN_DB) {
        char bound[NUMBER_TEXT_CAPACITY];
        FormatRoundTrip(bound, RETURN_LOSS_SHOWN_DB);
        Append(cell, "> ");
        Append(cell, bound);
        Append(cell, " dB");
    } else {
        AppendDb(cell, db);
    }
}

// MHz with MHZ_SIGNIFICANT_DIGITS digits at least: 140.0, 8.652, 0.09000.
void AppendMhz(Cell *cell, double mhz)
{
    int decimals = MHZ_SIGNIFICANT_DIGITS - 1;
    for (double scaled = mhz; scaled >= DECADE && decimals > 0; scaled /= DECADE)
        --decimals;
    for (double scaled = mhz; scaled < 1 && decimals < MHZ_MOST_DECIMALS; scaled *= DECADE)
        ++decimals;
    char text[NUMBER_TEXT_CAPACITY];
    FormatFixed(text, sizeof text, mhz, decimals);
    Append(cell, text);
}

// Both edges, or what the search reached: an edge beyond it is missing.
void AppendBand(Cell *cell, const CircuitFigures *figures)
{
    double low = figures->band_low_hz / HZ_PER_MHZ, high = figures->band_high_hz / HZ_PER_MHZ;
    bool has_low = low == low, has_high = high == high;
    if (!has_low && !has_high) {
        Append(cell, "no edge found");
        return;
    }
    if (!has_low)
        Append(cell, "up to ");
    if (has_low)
        AppendMhz(cell, low);
    if (has_low && has_high)
        Append(cell, "-");
    if (has_high)
        AppendMhz(cell, high);
    Append(cell, " MHz");
    if (!has_high)
        Append(cell, " and up");
}

void AppendWorstReturn(Cell *cell, const CircuitFigures *figures)
{
    AppendReturnLoss(cell, figures->worst_return_loss_db);
    Append(cell, " at ");
    AppendMhz(cell, figures->worst_return_loss_hz / HZ_PER_MHZ);
    Append(cell, " MHz");
}

// One line of the block: a cell for the ideal circuit, then one for the
// as-built one when there is one; no trailing blanks.
void WriteRow(const TextSink *sink, const char *label, const ResponseFigures *response,
              void (*append)(Cell *, const CircuitFigures *))
{
    Cell ideal = {{0}, 0}, built = {{0}, 0};
    append(&ideal, &response->ideal_figures);
    WriteLabel(sink, label);
    if (response->has_as_built) {
        append(&built, &response->as_built_figures);
        WritePadded(sink, ideal.text, COLUMN_WIDTH);
        // A cell as wide as its column still keeps a blank before the next.
        if (ideal.length >= (size_t)COLUMN_WIDTH)
            WriteText(sink, " ");
        WriteText(sink, built.text);
    } else {
        WriteText(sink, ideal.text);
    }
    WriteText(sink, "\n");
}

void AppendThroughLoss(Cell *cell, const CircuitFigures *figures)
{
    AppendDb(cell, figures->through_loss_db);
}

void AppendReturnLossAtFrequency(Cell *cell, const CircuitFigures *figures)
{
    AppendReturnLoss(cell, figures->return_loss_db);
}

void WriteCircuitLine(const TextSink *sink, const ResponseFigures *response)
{
    char number[NUMBER_TEXT_CAPACITY];
    WriteLabel(sink, "response");
    WriteText(sink, "R ");
    FormatRoundTrip(number, response->resistor_ohms);
    WriteText(sink, number);
    if (response->coil_q == LOSSLESS_COIL_Q) {
        WriteText(sink, " ohms, lossless coils\n");
        return;
    }
    FormatRoundTrip(number, response->coil_q);
    WriteText(sink, " ohms, coils of Q ");
    WriteText(sink, number);
    WriteText(sink, "\n");
}

void WriteCircuitJson(const TextSink *sink, const CircuitFigures *figures)
{
    WriteText(sink, "{");
    WriteJsonNumberMember(sink, "through_loss_db", figures->through_loss_db);
    WriteJsonNumberMember(sink, "return_loss_db", figures->return_loss_db);
    WriteJsonKey(sink, "band_mhz");
    WriteText(sink, "[");
    WriteJsonNumber(sink, figures->band_low_hz / HZ_PER_MHZ);
    WriteText(sink, ", ");
    WriteJsonNumber(sink, figures->band_high_hz / HZ_PER_MHZ);
    WriteText(sink, "], ");
    WriteJsonNumberMember(sink, "worst_return_loss_db", figures->worst_return_loss_db);
    WriteJsonNumberMember(sink, "worst_return_loss_mhz", figures->worst_return_loss_hz / HZ_PER_MHZ, true);
    WriteText(sink, "}");
}

}  // namespace

void WriteResponseText(const TextSink *sink, const ResponseFigures *response)
{
    WriteCircuitLine(sink, response);
    WriteLabel(sink, "");
    if (response->has_as_built) {
        WritePadded(sink, "ideal", COLUMN_WIDTH);
        WriteText(sink, "as built\n");
    } else {
        WriteText(sink, "ideal\n");
    }
    WriteRow(sink, "through loss", response, AppendThroughLoss);
    WriteRow(sink, "return loss", response, AppendReturnLossAtFrequency);
    WriteRow(sink, "band", response, AppendBand);
    WriteRow(sink, "worst return", response, AppendWorstReturn);
}

// Every figure a JSON number that reads back to the same double; a
// missing band edge, and the loss of a perfect match, are null.
void WriteResponseJson(const TextSink *sink, const ResponseFigures *response)
{
    WriteJsonKey(sink, "response");
    WriteText(sink, "{");
    WriteJsonNumberMember(sink, "resistor_ohms", response->resistor_ohms);
    WriteJsonKey(sink, "coil_q");
    if (response->coil_q == LOSSLESS_COIL_Q)
        WriteText(sink, "null");
    else
        WriteJsonNumber(sink, response->coil_q);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "ideal");
    WriteCircuitJson(sink, &response->ideal_figures);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "as_built");
    if (response->has_as_built)
        WriteCircuitJson(sink, &response->as_built_figures);
    else
        WriteText(sink, "null");
    WriteText(sink, "}");
}
