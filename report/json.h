// JSON's primitives, below the views and everything that writes JSON: a
// member's key, a number, a string of any bytes and a sink that escapes
// what passes through it, and the array the command writes its reports
// in. They call nothing of the report above them.
#ifndef VANTREL_REPORT_JSON_H
#define VANTREL_REPORT_JSON_H

#include "num/sink.h"

// A JSON member's key and its colon; a number, the shortest text that
// reads back to the same double (NaN and the infinities are null).
void WriteJsonKey(const TextSink *sink, const char *key);
void WriteJsonNumber(const TextSink *sink, double value);

// A JSON string of any bytes: UTF-8 passes through, and a byte that is
// not part of it stands for the Latin-1 character it would be; its
// content alone; and a sink that escapes what is written through it as
// string content.
void WriteJsonString(const TextSink *sink, const char *text);
void WriteJsonStringContent(const TextSink *sink, const char *text);
TextSink JsonEscapingSink(const TextSink *out);

// The command's array of reports, an object a line.
void WriteJsonArrayStart(const TextSink *sink);
void WriteJsonSeparator(const TextSink *sink);
void WriteJsonArrayEnd(const TextSink *sink);

#endif
