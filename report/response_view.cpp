// The response block: for the ideal and the as-built circuit, the losses
// at the frequency, the through path's band and the worst return loss
// over the sweep, a column each. The text is for reading at the bench;
// the JSON keeps every figure to the last bit.
#include "views.h"

#include "report.h"

#include "circuit/circuit.h"

#include <string.h>

namespace {

// Wide enough for "40.17 dB at 0.09000 MHz" and a space or two.
const int COLUMN_WIDTH = 24;
const int DB_DECIMALS = 2;

// dB with two decimals; a loss a rounding below zero shows as 0.00.
void AppendDb(View *view, double db)
{
    char text[NUMBER_TEXT_CAPACITY];
    double size = db < 0 ? -db : db;
    FormatFixed(text, sizeof text, size, DB_DECIMALS);
    if (db < 0 && strspn(text, "0.") != strlen(text))
        AppendCellText(view, "-");
    AppendCellText(view, text);
    AppendCellText(view, " dB");
}

void AppendReturnLoss(View *view, double db)
{
    if (db > LOSS_SHOWN_DB) {
        char bound[NUMBER_TEXT_CAPACITY];
        FormatRoundTrip(bound, LOSS_SHOWN_DB);
        AppendCellText(view, "> ");
        AppendCellText(view, bound);
        AppendCellText(view, " dB");
    } else {
        AppendDb(view, db);
    }
}

// Both edges, or what the search reached: an edge beyond it is missing.
void AppendBand(View *view, const CircuitFigures *figures)
{
    double low = figures->band_low_hz / HZ_PER_MHZ, high = figures->band_high_hz / HZ_PER_MHZ;
    bool has_low = low == low, has_high = high == high;
    if (!has_low && !has_high) {
        AppendCellText(view, "no edge found");
        return;
    }
    if (!has_low)
        AppendCellText(view, "up to ");
    if (has_low)
        AppendFormatted(view, FormatResponseMhz, low);
    if (has_low && has_high)
        AppendCellText(view, "-");
    if (has_high)
        AppendFormatted(view, FormatResponseMhz, high);
    AppendCellText(view, " MHz");
    if (!has_high)
        AppendCellText(view, " and up");
}

void AppendWorstReturn(View *view, const CircuitFigures *figures)
{
    AppendReturnLoss(view, figures->worst_return_loss_db);
    AppendCellText(view, " at ");
    AppendFormatted(view, FormatResponseMhz, figures->worst_return_loss_hz / HZ_PER_MHZ);
    AppendCellText(view, " MHz");
}

void AppendThroughLoss(View *view, const CircuitFigures *figures)
{
    AppendDb(view, figures->through_loss_db);
}

void AppendReturnLossAtFrequency(View *view, const CircuitFigures *figures)
{
    AppendReturnLoss(view, figures->return_loss_db);
}

void AppendSwrAtFrequency(View *view, const CircuitFigures *figures)
{
    AppendFormatted(view, FormatSwr, StandingWaveRatio(figures->return_loss_db));
}

void AppendWorstSwr(View *view, const CircuitFigures *figures)
{
    AppendFormatted(view, FormatSwr, StandingWaveRatio(figures->worst_return_loss_db));
}

// A row's figures of one circuit, as members by CIRCUIT_PATHS under the
// circuit's prefix.
void AddThroughLossMembers(View *view, const char *const *paths, const CircuitFigures *figures)
{
    AddNumberMember(view, paths[0], figures->through_loss_db);
}

void AddReturnLossMembers(View *view, const char *const *paths, const CircuitFigures *figures)
{
    AddNumberMember(view, paths[1], figures->return_loss_db);
}

void AddSwrMembers(View *view, const char *const *paths, const CircuitFigures *figures)
{
    AddNumberMember(view, paths[5], StandingWaveRatio(figures->return_loss_db));
}

void AddWorstSwrMembers(View *view, const char *const *paths, const CircuitFigures *figures)
{
    AddNumberMember(view, paths[6], StandingWaveRatio(figures->worst_return_loss_db));
}

void AddBandMembers(View *view, const char *const *paths, const CircuitFigures *figures)
{
    const double band[] = {figures->band_low_hz / HZ_PER_MHZ, figures->band_high_hz / HZ_PER_MHZ};
    AddNumbersMember(view, paths[2], band, 2);
}

void AddWorstReturnMembers(View *view, const char *const *paths, const CircuitFigures *figures)
{
    AddNumberMember(view, paths[3], figures->worst_return_loss_db);
    AddNumberMember(view, paths[4], figures->worst_return_loss_hz / HZ_PER_MHZ);
}

// A circuit's members by the rows' order, under its prefix.
const char *const CIRCUIT_PATHS[] = {"through_loss_db", "return_loss_db", "band_mhz", "worst_return_loss_db",
                                     "worst_return_loss_mhz", "swr", "worst_swr"};
const char RESPONSE_PREFIX[] = "response.";
const char IDEAL_PREFIX[] = "response.ideal.";
const char AS_BUILT_PREFIX[] = "response.as_built.";

struct ResponseRow {
    const char *key;
    const char *label;
    void (*append)(View *, const CircuitFigures *);
    void (*add_members)(View *, const char *const *, const CircuitFigures *);
};

// Each return loss with its SWR on the line under it, in the same
// columns.
const ResponseRow ROWS[] = {
    {"through_loss", "through loss", AppendThroughLoss, AddThroughLossMembers},
    {"return_loss", "return loss", AppendReturnLossAtFrequency, AddReturnLossMembers},
    {"swr", "SWR", AppendSwrAtFrequency, AddSwrMembers},
    {"band", "band", AppendBand, AddBandMembers},
    {"worst_return", "worst return", AppendWorstReturn, AddWorstReturnMembers},
    {"worst_swr", "worst SWR", AppendWorstSwr, AddWorstSwrMembers},
};

// One line of the block: a cell for the ideal circuit, then one for the
// as-built one when there is one.
void AddRow(View *view, const ResponseRow *row, const ResponseFigures *response, bool first)
{
    AddLine(view, row->key, row->label);
    AddCell(view, response->has_as_built ? COLUMN_WIDTH : 0, response->has_as_built);
    row->append(view, &response->ideal_figures);
    SetMemberPrefix(view, IDEAL_PREFIX);
    row->add_members(view, CIRCUIT_PATHS, &response->ideal_figures);
    SetMemberPrefix(view, RESPONSE_PREFIX);
    if (response->has_as_built) {
        AddCell(view, 0);
        row->append(view, &response->as_built_figures);
        SetMemberPrefix(view, AS_BUILT_PREFIX);
        row->add_members(view, CIRCUIT_PATHS, &response->as_built_figures);
        SetMemberPrefix(view, RESPONSE_PREFIX);
    } else if (first) {
        AddNullMember(view, "as_built");
    }
}

void AddCircuitLine(View *view, const ResponseFigures *response)
{
    char number[NUMBER_TEXT_CAPACITY];
    AddLine(view, "circuit", "response");
    AddCell(view, 0);
    AppendCellText(view, "R ");
    FormatRoundTrip(number, response->resistor_ohms);
    AppendCellText(view, number);
    AddNumberMember(view, "resistor_ohms", response->resistor_ohms);
    if (response->coil_q == LOSSLESS_COIL_Q) {
        AppendCellText(view, " ohms, lossless coils");
        AddNullMember(view, "coil_q");
        return;
    }
    FormatRoundTrip(number, response->coil_q);
    AppendCellText(view, " ohms, coils of Q ");
    AppendCellText(view, number);
    AddNumberMember(view, "coil_q", response->coil_q);
}

}  // namespace

// Every figure a JSON number that reads back to the same double; a
// missing band edge, and the loss of a perfect match, are null.
void BuildResponseView(View *view, const ResponseFigures *response)
{
    SetMemberPrefix(view, RESPONSE_PREFIX);
    AddCircuitLine(view, response);
    AddLine(view, "columns", "");
    MarkColumnHeads(view);
    AddTextCell(view, "ideal", response->has_as_built ? COLUMN_WIDTH : 0);
    if (response->has_as_built)
        AddTextCell(view, "as built");
    for (size_t i = 0; i < sizeof ROWS / sizeof ROWS[0]; ++i)
        AddRow(view, &ROWS[i], response, i == 0);
}
