// The builders of the blocks' views, each from its block's figures (see
// view.h): the parts, the response and the measurement. Which blocks a
// report shows is the session's table of blocks.
#ifndef VANTREL_REPORT_VIEWS_H
#define VANTREL_REPORT_VIEWS_H

#include "view.h"

#include "design/parts.h"

struct ResponseFigures;
struct MeasuredFigures;

// A number appended to the last cell as one of report.h's formats writes
// it ("0.588", "+3.44"), and with fixed decimals ("12.4").
void AppendFormatted(View *view, size_t (*format)(char *, double), double value);
void AppendFixed(View *view, double value, int decimals);

// How a block's words name a setting the user gives: as the command's
// option ("--turns N") or as the page's field, by whoever renders it.
struct SettingNames {
    const char *turns;  // the turns wound on each coil
};

// Each adds its block's lines to a view started with the block's name;
// argument is the text the frequency was read from, for the JSON's input.
void BuildPartsView(View *view, const char *argument, const PartsReport *report);
void BuildResponseView(View *view, const ResponseFigures *response);
void BuildMeasuredView(View *view, const MeasuredFigures *measured, const SettingNames *names);

#endif
