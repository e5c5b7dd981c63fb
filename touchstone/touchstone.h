// Touchstone's face: the reader and the writer.
#ifndef VANTREL_TOUCHSTONE_TOUCHSTONE_H
#define VANTREL_TOUCHSTONE_TOUCHSTONE_H

// Reading a VNA's Touchstone file (.s1p or .s2p, versions 1.0, 1.1 and
// 2.0) in one pass over its lines, fed in pieces of any size: the console
// feeds what fread gives, the page feeds the file's bytes. Memory is the
// points themselves and one line's buffer, however long the file. The
// reading is done in stages, each in a file of its own
// (touchstone/stages.h).
//
// The points hold S-parameters as real and imaginary parts referred to
// 50 ohms, whatever the file's format and reference. Every refusal is
// returned as a line number and a reason in the user's words, for
// "FILE:LINE: reason".

#include <stddef.h>

#include "num/complex.h"

// The reference the points are referred to, the same as the circuit's.
const double TOUCHSTONE_REFERENCE_OHMS = 50;
// A line longer than this is refused: no Touchstone file has one, and the
// bound keeps the line buffer small whatever bytes are fed.
const size_t TOUCHSTONE_LINE_LIMIT = 65536;
// A sweep with fewer points says too little to fit the arms.
const size_t TOUCHSTONE_FEWEST_POINTS = 5;
// Room for a reason and its terminator, a device's too (a file's quotes
// a token of 40 characters at most, and is cut to fit besides).
const size_t TOUCHSTONE_REASON_CAPACITY = 256;
// The most values a record holds: a frequency and four complex numbers.
const int TOUCHSTONE_RECORD_CAPACITY = 9;

struct TouchstoneError {
    long line;  // from 1
    char reason[TOUCHSTONE_REASON_CAPACITY];
};

// One frequency of the sweep. A one-port point has S11 alone; the other
// three are zero.
struct TouchstonePoint {
    double frequency_hz;
    Matrix2 s;
};

enum TouchstoneFormat {
    TOUCHSTONE_RI,  // real, imaginary
    TOUCHSTONE_MA,  // magnitude, angle in degrees
    TOUCHSTONE_DB,  // 20 log10 of the magnitude, angle in degrees
};

// Where the reader is in the file.
enum TouchstoneSection {
    TOUCHSTONE_BEFORE_OPTIONS,  // before the option line and the data
    TOUCHSTONE_NETWORK_DATA,
    TOUCHSTONE_NOISE_DATA,      // read for errors, otherwise ignored
    TOUCHSTONE_AFTER_END,       // after 2.0's [End]
    TOUCHSTONE_REFUSED,
    TOUCHSTONE_FINISHED,
};

// The reader's own state between two pieces of the file. Only the reader
// touches it.
struct TouchstoneScan {
    TouchstoneSection section;
    long line_number;          // of the line being gathered
    char *line;                // a line that a piece ended inside
    size_t line_length;
    size_t line_capacity;
    bool text_seen;            // anything but blanks
    bool option_line_seen;
    double unit_hz;            // the frequency unit
    TouchstoneFormat format;
    int version;               // in hundredths: 100 for 1.x, 200 once [Version] 2.0 is seen
    int values_per_record;     // 3 for one port, 9 for two
    bool order_21_12;          // 2.0's data order: S21 before S12
    bool data_order_seen;
    bool triangle;             // 2.0's [Matrix Format] Lower or Upper
    long expected_points;      // 2.0's [Number of Frequencies], or -1
    bool in_information;       // inside 2.0's [Begin Information]
    bool reading_reference;    // 2.0's [Reference] wants more values
    int references_read;
    double record[TOUCHSTONE_RECORD_CAPACITY];
    int record_count;          // values of the record being read
    long record_line;          // where it began
    double previous_frequency; // as the file writes it
    bool record_repeats;       // the record's frequency is the last point's
    int repeat_count;          // records merged into the last point, it included; 0 before any
    Matrix2 repeat_sum;        // their sum
    size_t point_capacity;
};

struct TouchstoneReader {
    // The file, once FinishTouchstone has returned true; the points are in
    // order of increasing frequency, at least TOUCHSTONE_FEWEST_POINTS,
    // one for each frequency.
    TouchstonePoint *points;
    size_t point_count;
    int ports;                 // 1 or 2
    // Every point's S12 and S22 are exactly zero in the file, as a VNA
    // that sends from port 1 alone writes them. They stay zero in the
    // points, referred to 50 ohms as if S22 = S11 and S12 = S21.
    bool forward_only;
    double file_reference_ohms;  // the file's R, before renormalising
    long first_point_line;
    long last_point_line;
    // Records whose frequency is the one before theirs, as a segmented
    // sweep writes the frequency where two segments join once for each.
    // Each is merged into that point, which holds the mean of all the
    // records at its frequency; a frequency below the one before it is
    // still refused.
    size_t repeated_frequencies;
    // Why the file is refused, once any call has returned false.
    TouchstoneError error;
    TouchstoneScan scan;
};

// 1 for ".s1p", 2 for ".s2p", N for ".sNp" (any case); 0 for a name that
// does not say.
int TouchstonePortsFromName(const char *name);

// Readies the reader for a new file. ports_hint is what the file's name
// says (TouchstonePortsFromName); 0 lets the first record decide (3
// values: one port, otherwise two). A hint above 2 refuses the file at
// the first call.
void StartTouchstone(TouchstoneReader *reader, int ports_hint);
// Reads the next piece of the file, of any length, split anywhere. Returns
// false once the file is refused; the reason is in reader->error and
// later calls do nothing.
bool FeedTouchstone(TouchstoneReader *reader, const char *bytes, size_t length);
// The end of the file: reads a last line without a line end, checks what
// only the whole file shows, and refers the points to 50 ohms.
bool FinishTouchstone(TouchstoneReader *reader);
// Gives back the points and the line buffer; the reader may be started
// again.
void FreeTouchstone(TouchstoneReader *reader);

// reader->repeated_frequencies, once FinishTouchstone has returned true.
size_t TouchstoneRepeatedFrequencies(const TouchstoneReader *reader);

// Whether the sweep reaches frequency_hz, both ends included. If not,
// the error says which range it covers, in MHz: "the sweep covers 1 to 5
// MHz, not 9 MHz", at the line of the point nearest the frequency.
bool SweepCovers(const TouchstoneReader *reader, double frequency_hz, TouchstoneError *error);
// The same for points of any source, the error at the line given for the
// end nearest the frequency (below 1: the first).
bool PointsCover(const TouchstonePoint *points, size_t count, double frequency_hz, long first_line, long last_line,
                 TouchstoneError *error);

// ---- The writer

// The as-built network as a Touchstone 1.1 two-port file, the format every
// VNA program loads as a reference trace. Written a record at a time, so a
// sweep of any length streams through without being stored.

#include "num/complex.h"
#include "num/sink.h"

// What the comment lines at the top of the file say: who wrote it and the
// circuit it describes. The texts are the caller's (the version from
// res/version.h), so the writer stays pure.
struct TouchstoneHeader {
    const char *product;  // "Vantrel"
    const char *program;  // "vantrel-parts"
    const char *version;  // "1.0.0"
    double frequency_mhz;
    double c1_picofarads;
    double c2_picofarads;
    // A capacitor in parallel with each, 0 for none: "C1 180 pF + 47 pF".
    double c1_added_picofarads;
    double c2_added_picofarads;
    double l1_microhenries;
    double l2_microhenries;
    const char *core;  // the coils' toroid, or NULL when none is named
    int turns;         // with the core
    double resistor_ohms;
    double coil_q;  // 0 for lossless coils
};

// The comment lines, then the option line "# Hz S RI R 50".
void WriteTouchstoneHeader(const TextSink *sink, const TouchstoneHeader *header);
// A comment line of the text, "! TEXT", its unprintable bytes as '?'.
void WriteTouchstoneComment(const TextSink *sink, const char *text);
// The comment naming the columns, then the option line "# Hz S RI R 50",
// which every file this writer writes has before its records.
void WriteTouchstoneColumns(const TextSink *sink);

// One data line: the frequency in Hz, then S11, S21, S12, S22 as real and
// imaginary parts (the two-port order of Touchstone 1.x), every number the
// shortest text that reads back to the same double, separated by single
// spaces and ended by LF. The caller gives finite values at increasing
// frequencies. One write to the sink per line.
void WriteTouchstoneRecord(const TextSink *sink, double hz, const Matrix2 &s);

#endif
