// A report's blocks built into their views, and the report for a person:
// one aligned block per frequency, units written out.
#include "report.h"

#include "views.h"

namespace {

// One report at a time: a view is large for a stack.
View parts_view;
View response_view;
View measured_view;

}  // namespace

ReportViews BuildReportViews(const char *argument, const PartsReport *report, const ReportAddenda *addenda)
{
    ReportViews views = {{NULL, NULL, NULL}, 0};
    BuildPartsView(&parts_view, argument, report);
    views.views[views.count++] = &parts_view;
    if (addenda->response) {
        BuildResponseView(&response_view, addenda->response);
        views.views[views.count++] = &response_view;
    }
    if (addenda->measured) {
        BuildMeasuredView(&measured_view, addenda->measured);
        views.views[views.count++] = &measured_view;
    }
    return views;
}

void WriteTextReport(const TextSink *sink, const PartsReport *report, const ReportAddenda *addenda)
{
    ReportViews views = BuildReportViews("", report, addenda);
    for (int i = 0; i < views.count; ++i)
        WriteViewText(sink, views.views[i]);
}

void WriteResponseText(const TextSink *sink, const ResponseFigures *response)
{
    BuildResponseView(&response_view, response);
    WriteViewText(sink, &response_view);
}

void WriteMeasuredText(const TextSink *sink, const MeasuredFigures *measured)
{
    BuildMeasuredView(&measured_view, measured);
    WriteViewText(sink, &measured_view);
}

void WriteResponseJson(const TextSink *sink, const ResponseFigures *response)
{
    BuildResponseView(&response_view, response);
    const View *views[] = {&response_view};
    WriteViewsJsonMembers(sink, views, 1);
}

void WriteMeasuredJson(const TextSink *sink, const MeasuredFigures *measured)
{
    BuildMeasuredView(&measured_view, measured);
    const View *views[] = {&measured_view};
    WriteViewsJsonMembers(sink, views, 1);
}
