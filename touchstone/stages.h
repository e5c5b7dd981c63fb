// The Touchstone reader's stages, shared between its files and seen by
// nothing else: scanning lines (lines.cpp), numbers (numbers.cpp), the
// option line (options.cpp), the keywords (keywords.cpp), the refusals
// (refusals.cpp) and the records (records.cpp). read.cpp holds the
// reader's entry points in touchstone/touchstone.h.
// They share short names (Is, NextToken, Refuse) that are the reader's
// alone, kept apart from the rest of the library by a namespace.
#ifndef VANTREL_TOUCHSTONE_STAGES_H
#define VANTREL_TOUCHSTONE_STAGES_H

#include <stddef.h>

#include "num/ieee.h"
#include "num/units.h"
#include "touchstone/touchstone.h"

namespace touchstone {

// ---- Scanning lines ----

struct Token {
    const char *text;
    size_t length;
};

// What is left of a line.
struct Cursor {
    const char *at;
    const char *end;
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char LowerCase(char c);

void SkipBlanks(Cursor *cursor);
// The next blank-separated token; false at the line's end.
bool NextToken(Cursor *cursor, Token *token);
// Whether the token is the word, in any case.
bool Is(Token token, const char *word);
bool EndsWith(Token token, const char *ending);

// Reads the line whose number is reader->scan.line_number, without its
// line end. False once the file is refused.
bool ReadLine(TouchstoneReader *reader, const char *line, size_t length);
// Feeds a piece to ReadLine line by line, keeping the line a piece ends
// inside; and reads that last line at the file's end.
bool ScanPiece(TouchstoneReader *reader, const char *bytes, size_t length);
bool ScanLastLine(TouchstoneReader *reader);

// ---- Refusals: every reason the reader gives, in one table ----

enum Refusal {
    REFUSE_NOT_TEXT,
    REFUSE_LONG_LINE,
    REFUSE_NO_MEMORY_FOR_LINE,
    REFUSE_TOO_MANY_POINTS,
    REFUSE_NOT_A_NUMBER,
    REFUSE_NOT_FINITE,
    REFUSE_NUMBER_TOO_LARGE,
    REFUSE_SECOND_OPTION,
    REFUSE_UNKNOWN_UNIT,
    REFUSE_UNKNOWN_PARAMETER,
    REFUSE_UNKNOWN_FORMAT,
    REFUSE_UNKNOWN_OPTION,
    REFUSE_OTHER_PARAMETERS,
    REFUSE_R_WITHOUT_NUMBER,
    REFUSE_REFERENCE_NOT_A_NUMBER,
    REFUSE_REFERENCE_NOT_POSITIVE,
    REFUSE_OPTIONS_AFTER_DATA,
    REFUSE_DATA_BEFORE_NETWORK_DATA,
    REFUSE_MAGNITUDE_TOO_LARGE,
    REFUSE_FREQUENCY_TOO_LARGE,
    REFUSE_NEGATIVE_FREQUENCY,
    REFUSE_FREQUENCY_NOT_ABOVE,
    REFUSE_VALUES_FOR_FREQUENCY,
    REFUSE_VALUES_FOR_LAST_FREQUENCY,
    REFUSE_NOISE_VALUES,
    REFUSE_PORT_COUNT,
    REFUSE_UNCLOSED_KEYWORD,
    REFUSE_KEYWORD_BEFORE_VERSION,
    REFUSE_VERSION_WITHOUT_NUMBER,
    REFUSE_UNKNOWN_VERSION,
    REFUSE_VERSION_NOT_FIRST,
    REFUSE_KEYWORD_BEFORE_NETWORK_DATA,
    REFUSE_KEYWORD_AFTER_DATA,
    REFUSE_PORTS_NOT_A_COUNT,
    REFUSE_FREQUENCIES_NOT_A_COUNT,
    REFUSE_UNKNOWN_DATA_ORDER,
    REFUSE_UNKNOWN_MATRIX_FORMAT,
    REFUSE_MIXED_MODE,
    REFUSE_NOT_A_KEYWORD,
    REFUSE_KEYWORD_BEFORE_PORTS,
    REFUSE_KEYWORD_BEFORE_DATA_ORDER,
    REFUSE_KEYWORD_BEFORE_FREQUENCY_COUNT,
    REFUSE_DIFFERENT_REFERENCES,
    REFUSE_MORE_REFERENCES,
    REFUSE_REFERENCE_SHORT,
    REFUSE_NO_END,
    REFUSE_NO_DATA,
    REFUSE_EMPTY,
    REFUSE_FREQUENCY_COUNT_DIFFERS,
    REFUSE_TOO_FEW_POINTS,
    REFUSE_SWEEP_MISSES,
};

// What a reason's template takes, each in its turn: %q the token quoted
// (cut when long), %k the token as it is, %s a word, %n a count, %g a
// number in its shortest text.
struct RefusalValues {
    Token token;
    const char *words[2];
    unsigned long counts[2];
    double numbers[3];
};

// Writes the reason into error, at the line (from 1).
void WriteRefusal(TouchstoneError *error, long line, Refusal refusal, const RefusalValues &values);
// Marks the file refused, with the reason; returns false, for the caller
// to return.
bool Refuse(TouchstoneReader *reader, long line, Refusal refusal, const RefusalValues &values);
bool Refuse(TouchstoneReader *reader, long line, Refusal refusal);
// The same at the line being read, with a token for %q or %k.
bool RefuseToken(TouchstoneReader *reader, Refusal refusal, Token token);
// A record's count of values refused: the count, then what kind of record
// it is and how many values that has.
bool RefuseCount(TouchstoneReader *reader, long line, Refusal refusal, unsigned long count);

// ---- Numbers: the one place that decides what a number is ----

enum NumberVerdict {
    NUMBER_READ,
    NUMBER_NOT_A_NUMBER,
    NUMBER_NOT_FINITE,  // NaN or infinity, as a word
    NUMBER_TOO_LARGE,   // digits beyond the largest double
};

// The whole token as one decimal number, correctly rounded.
NumberVerdict ReadNumber(Token token, double *value);
// The plain finite numbers from at on, each with a blank or a line end
// after it, the first capacity of them into values and *count increased
// by the count of them all; where they stop: at end, or at whatever is
// not one.
const char *ReadPlainNumbers(const char *at, const char *end, double *values, int capacity, int *count);
// The numbers of a line, the first capacity of them into values, and
// *count of them all. False at a token that is not a number, which
// *refused and *verdict then say.
bool ReadLineNumbers(Cursor cursor, double *values, int capacity, int *count, Token *refused, NumberVerdict *verdict);
// A count written as a whole number ("[Number of Ports] 2").
bool ReadCount(Token token, long *count);
bool RefuseNumber(TouchstoneReader *reader, NumberVerdict verdict, Token token);

// ---- The option line and the keywords ----

// The option line after its "#".
bool ReadOptionLine(TouchstoneReader *reader, Cursor cursor);
// A reference resistance, from R's number or 2.0's [Reference].
bool ReadReference(TouchstoneReader *reader, Token token, double *ohms);
// A line that begins with "[".
bool ReadKeywordLine(TouchstoneReader *reader, Cursor cursor);
// A line inside 2.0's information block, or one that carries on a
// [Reference].
bool ReadOutsideData(TouchstoneReader *reader, Cursor cursor);

// ---- Records ----

const int ONE_PORT_VALUES = 3;
const int TWO_PORT_VALUES = 9;
// A two-port stored as one triangle of its symmetric matrix (2.0 only).
const int TRIANGLE_VALUES = 7;
const int LARGEST_PORT_COUNT = 2;
// Versions as numbers, in hundredths: 1.x files say nothing of theirs.
const int VERSION_1 = 100;
const int VERSION_2_0 = 200;

// A line of network or noise data; or its numbers, read.
bool ReadDataLine(TouchstoneReader *reader, Cursor cursor);
bool ReadDataValues(TouchstoneReader *reader, const double *values, int count);
// A record begun but not ended, at a keyword that ends the data.
bool RefuseOpenRecord(TouchstoneReader *reader);
// At the file's end: what only the whole file shows, then the points
// referred to 50 ohms.
bool CheckWholeFile(TouchstoneReader *reader);
void RenormalizePoints(TouchstoneReader *reader);

}  // namespace touchstone

#endif
