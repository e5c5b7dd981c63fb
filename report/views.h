// The views of a report's blocks, each built once from its figures (see
// view.h): the parts, the response and the measurement.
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

// argument is the text the frequency was read from, for the JSON's input.
void BuildPartsView(View *view, const char *argument, const PartsReport *report);
void BuildResponseView(View *view, const ResponseFigures *response);
void BuildMeasuredView(View *view, const MeasuredFigures *measured);

// A report's views in the order they are shown: the parts, then the
// response and the measurement when there are such figures.
const int MAX_REPORT_VIEWS = 3;
struct ReportViews {
    const View *views[MAX_REPORT_VIEWS];
    int count;
};

#endif
