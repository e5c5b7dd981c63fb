// What vantrel-parts prints: one block of text, or one JSON object, for
// each frequency argument. Written through a sink so the same reports go
// to a console, a file or a page's buffer.
#ifndef VANTREL_REPORT_REPORT_H
#define VANTREL_REPORT_REPORT_H

#include "design/parts.h"
#include "num/sink.h"

#include <stddef.h>

// What a frequency's report holds beyond the parts: the circuit's
// response, and what a measurement of the built board says. Either may be
// missing (NULL), and then its block is left out.
struct ResponseFigures;
struct MeasuredFigures;
struct ReportAddenda {
    const ResponseFigures *response;
    const MeasuredFigures *measured;
};

void WriteTextReport(const TextSink *sink, const PartsReport *report, const ReportAddenda *addenda);

// The report's blocks as views (see views.h), each built once for all its
// renderings; argument is the text the frequency was read from. The views
// are the report module's own and hold until the next report is built.
struct ReportViews;
ReportViews BuildReportViews(const char *argument, const PartsReport *report, const ReportAddenda *addenda);

void WriteJsonArrayStart(const TextSink *sink);
void WriteJsonSeparator(const TextSink *sink);
void WriteJsonArrayEnd(const TextSink *sink);
void WriteJsonReport(const TextSink *sink, const char *argument, const PartsReport *report,
                     const ReportAddenda *addenda);

// Number texts shared by both forms. Each returns the length written into
// a buffer of NUMBER_TEXT_CAPACITY.
const size_t NUMBER_TEXT_CAPACITY = 400;
// Fixed decimals with a sign always in front ("+1.79", "-0.47").
size_t FormatSigned(char *text, double value, int decimals);
// The fewest digits that read back to the same double, in plain decimal
// notation ("9", "0.1", "353.67748091715294").
size_t FormatRoundTrip(char *text, double value);

// The figures a person reads, without their units: a standard capacitor
// value ("1.2", "330"), an error in percent ("+1.78"), a coil's inductance
// in uH ("0.900"), a crossover in MHz with four significant digits at
// least ("8.942", "0.09021"), an impedance in ohms ("50.56").
size_t FormatPicofarads(char *text, double picofarads);
size_t FormatErrorPercent(char *text, double percent);
size_t FormatCoilMicrohenries(char *text, double microhenries);
size_t FormatCrossoverMhz(char *text, double mhz);
// The response's frequencies (its band's edges, its worst return, the
// plot's markers): four significant digits at least ("140.0", "8.652",
// "0.09000").
size_t FormatResponseMhz(char *text, double mhz);
// A capacitance text in pF ("22000", "31831.9") again in nF: the same
// digits with the point three places to the left and trailing zeros
// dropped ("22", "31.8319"); empty below 1000 pF, where pF alone reads well.
size_t FormatNanofarads(char *text, const char *picofarads);
size_t FormatImpedanceOhms(char *text, double ohms);

// A JSON member's key and its colon; a number member, its separator
// unless it is the last (NaN and the infinities are null); a number.
void WriteJsonKey(const TextSink *sink, const char *key);
void WriteJsonNumberMember(const TextSink *sink, const char *key, double value, bool last = false);
void WriteJsonNumber(const TextSink *sink, double value);

// A JSON string of any bytes (see the JSON report); its content alone;
// and a sink that escapes what is written through it as string content.
void WriteJsonString(const TextSink *sink, const char *text);
void WriteJsonStringContent(const TextSink *sink, const char *text);
TextSink JsonEscapingSink(const TextSink *out);

// The blocks of the addenda alone: the text ones end in a new line; the
// JSON ones write their member ("response": {...}) without a separator.
void WriteResponseText(const TextSink *sink, const ResponseFigures *response);
void WriteResponseJson(const TextSink *sink, const ResponseFigures *response);
void WriteMeasuredText(const TextSink *sink, const MeasuredFigures *measured);
void WriteMeasuredJson(const TextSink *sink, const MeasuredFigures *measured);

#endif
