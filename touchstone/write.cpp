#include "touchstone.h"

#include "num/shortest.h"

#include <string.h>

// Touchstone 1.1 takes a two-port record on one line: the frequency and
// four pairs.
const int RECORD_NUMBERS = 9;
// Each number with the room its formatter asks for, and a separator.
const size_t RECORD_CAPACITY = RECORD_NUMBERS * (SHORTEST_TEXT_CAPACITY + 1);

// A Touchstone file holds printable ASCII alone; any other byte in a text
// the caller passes becomes a question mark.
const unsigned char FIRST_PRINTABLE = 0x20;
const unsigned char LAST_PRINTABLE = 0x7e;
const char UNPRINTABLE_STAND_IN = '?';

static void WriteBytes(const TextSink *sink, const char *text, size_t length)
{
    sink->write(sink->context, text, length);
}

static void WritePrintable(const TextSink *sink, const char *text)
{
    const char *run = text;
    for (const char *p = text;; ++p) {
        unsigned char c = (unsigned char)*p;
        if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE)
            continue;
        WriteBytes(sink, run, (size_t)(p - run));
        if (c == '\0')
            return;
        WriteBytes(sink, &UNPRINTABLE_STAND_IN, 1);
        run = p + 1;
    }
}

static void WriteNumber(const TextSink *sink, double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    WriteBytes(sink, text, FormatShortest(text, value));
}

static void WriteWholeNumber(const TextSink *sink, int value)
{
    WriteNumber(sink, (double)value);
}

static void WritePart(const TextSink *sink, const char *name, double value, const char *unit)
{
    WriteText(sink, name);
    WriteNumber(sink, value);
    WriteText(sink, unit);
}

static void WriteProgramLine(const TextSink *sink, const TouchstoneHeader *header)
{
    WriteText(sink, "! ");
    WritePrintable(sink, header->product);
    WriteText(sink, " ");
    WritePrintable(sink, header->program);
    WriteText(sink, " ");
    WritePrintable(sink, header->version);
    WriteText(sink, "\n! The bridged-T diplexer for ");
    WriteNumber(sink, header->frequency_mhz);
    WriteText(sink, " MHz as built\n");
}

static void WriteCapacitors(const TextSink *sink, const char *name, double picofarads, double added)
{
    WritePart(sink, name, picofarads, " pF");
    if (added != 0)
        WritePart(sink, " + ", added, " pF");
}

static void WritePartsLine(const TextSink *sink, const TouchstoneHeader *header)
{
    WriteCapacitors(sink, "! C1 ", header->c1_picofarads, header->c1_added_picofarads);
    WriteCapacitors(sink, ", C2 ", header->c2_picofarads, header->c2_added_picofarads);
    WritePart(sink, ", L1 ", header->l1_microhenries, " uH");
    WritePart(sink, ", L2 ", header->l2_microhenries, " uH");
    if (header->core != NULL) {
        WriteText(sink, " (");
        WritePrintable(sink, header->core);
        WriteText(sink, ", ");
        WriteWholeNumber(sink, header->turns);
        WriteText(sink, header->turns == 1 ? " turn)" : " turns)");
    }
    WriteText(sink, "\n");
}

static void WriteLossLine(const TextSink *sink, const TouchstoneHeader *header)
{
    WritePart(sink, "! Series resistors ", header->resistor_ohms, " ohms each, ");
    if (header->coil_q > 0)
        WritePart(sink, "coils of Q ", header->coil_q, " (series resistance wL/Q)\n");
    else
        WriteText(sink, "lossless coils\n");
}

void WriteTouchstoneHeader(const TextSink *sink, const TouchstoneHeader *header)
{
    WriteProgramLine(sink, header);
    WritePartsLine(sink, header);
    WriteLossLine(sink, header);
    WriteTouchstoneColumns(sink);
}

void WriteTouchstoneComment(const TextSink *sink, const char *text)
{
    WriteText(sink, "! ");
    WritePrintable(sink, text);
    WriteText(sink, "\n");
}

void WriteTouchstoneColumns(const TextSink *sink)
{
    WriteText(sink, "! Frequency in Hz, then S11 S21 S12 S22 as real and imaginary parts\n"
                    "# Hz S RI R 50\n");
}

void WriteTouchstoneRecord(const TextSink *sink, double hz, const Matrix2 &s)
{
    const Complex order[] = {s.m[0][0], s.m[1][0], s.m[0][1], s.m[1][1]};
    char line[RECORD_CAPACITY];
    size_t length = FormatShortest(line, hz);
    for (const Complex &value : order) {
        line[length++] = ' ';
        length += FormatShortest(line + length, value.re);
        line[length++] = ' ';
        length += FormatShortest(line + length, value.im);
    }
    line[length++] = '\n';
    WriteBytes(sink, line, length);
}
