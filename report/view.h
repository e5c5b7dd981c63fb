// A block of a report as data before it is text: a list of lines, each
// with its key, its label, the cells it shows and the JSON members it
// carries. The text report, the JSON report and the page all render this
// one list, so a figure added to a block's view shows in all three.
#ifndef VANTREL_REPORT_VIEW_H
#define VANTREL_REPORT_VIEW_H

#include "num/sink.h"

#include <stddef.h>

struct View;

enum MemberKind {
    MEMBER_NUMBER,   // NaN and the infinities are null
    MEMBER_NUMBERS,  // an array of count numbers ([] for none)
    MEMBER_STRING,
    MEMBER_BOOL,
    MEMBER_NULL,
    MEMBER_CELL_TEXT,  // a string: the text a cell of the view shows
};

const int MAX_MEMBER_NUMBERS = 2;

// One JSON member. Its prefix and path name it from the report's object
// down, the segments parted by '.': "capacitors.e12." and "picofarads".
// A segment "#" is the member's index in an array: "coils.#.turns" with
// index 2 is the third coil's turns. Containers come in the order their
// first member comes, and the members within each in theirs.
struct ViewMember {
    const char *prefix;  // the view's when the member was added
    const char *path;
    int index;
    MemberKind kind;
    double numbers[MAX_MEMBER_NUMBERS];
    int count;
    const char *string;  // the caller's, kept as long as the view
    const View *view;    // MEMBER_CELL_TEXT: the cell's view, line and cell
    int line;
    int cell;
};

// What a line shows after its label, a column at a time. A cell's text
// is in the view's own store; lead, when not NULL, is a text of the
// caller's written before it (a file's name, of any length).
struct ViewCell {
    const char *lead;
    size_t start;
    size_t length;
    int width;  // padded with blanks to this many bytes
    bool keeps_blank;  // when as wide as its column, a blank still follows
};

const int MAX_LINE_CELLS = 6;

struct ViewLine {
    const char *key;    // what the line says, for the page: "e12", "coil"
    const char *label;  // "" under the line before; NULL: no label column
    bool heads_columns;  // its cells name the columns of the lines below
    bool shown;  // false for a line of JSON members alone
    // Where the line's members go in the JSON: lines of a lower rank
    // first, in their order.
    int json_rank;
    ViewCell cells[MAX_LINE_CELLS];
    int cell_count;
    int first_member;
    int member_count;
};

// Room for the parts block with MAX_COILS coils, the largest.
const int MAX_VIEW_LINES = 200;
const int MAX_VIEW_MEMBERS = 1000;
const size_t VIEW_TEXT_CAPACITY = 24576;

struct View {
    const char *name;  // the block's: "parts", "response", "measured"
    // Where the members added next go: "measured.bridge.", or "".
    const char *member_prefix;
    ViewLine lines[MAX_VIEW_LINES];
    int line_count;
    ViewMember members[MAX_VIEW_MEMBERS];
    int member_count;
    char text[VIEW_TEXT_CAPACITY];
    size_t text_length;
};

// ---- Building a view: lines in the order they show, each line's cells
// and members added to the line last added.

void StartView(View *view, const char *name);
void AddLine(View *view, const char *key, const char *label, int json_rank = 0);
// A line of members alone, neither printed nor drawn.
void AddHiddenLine(View *view, const char *key, int json_rank = 0);
void MarkColumnHeads(View *view);
// A new cell of the last line, padded to width, then text appended to it.
void AddCell(View *view, int width, bool keeps_blank = false);
void AddCellLead(View *view, const char *lead);
void AppendCellText(View *view, const char *text);
// A whole cell at once.
void AddTextCell(View *view, const char *text, int width = 0);

// The members added from now on go under prefix ("measured.", ending in
// '.'), "" for the report's object itself; a view starts with "".
void SetMemberPrefix(View *view, const char *prefix);
void AddNumberMember(View *view, const char *path, double value);
void AddNumberMember(View *view, const char *path, double value, int index);
void AddNumbersMember(View *view, const char *path, const double *values, int count, int index = -1);
void AddStringMember(View *view, const char *path, const char *value, int index = -1);
void AddBoolMember(View *view, const char *path, bool value, int index = -1);
void AddNullMember(View *view, const char *path, int index = -1);
// A string of what the last cell added shows, so that words shown and
// words in the JSON are one text.
void AddCellTextMember(View *view, const char *path, int index = -1);

// ---- Renderings

// The cell's whole text, its lead included, as it is shown (unpadded).
void WriteCellText(const TextSink *sink, const View *view, const ViewCell *cell);

// Each shown line: two blanks and the label in its column (unless it has
// none), then the cells padded to their widths, and a new line.
void WriteViewText(const TextSink *sink, const View *view);
// One line of it, so.
void WriteViewLineText(const TextSink *sink, const View *view, const ViewLine *line);

// The members of the views in turn as one JSON object, "{...}".
void WriteViewsJson(const TextSink *sink, const View *const *views, int count);

// The shown lines for the page, a JSON array:
// [{"key": "e12", "label": "E12", "cells": ["220 pF", "-3.24 %"]}, ...],
// with "heads": true on a line that heads columns and a null label where
// there is no label column.
void WriteViewLinesJson(const TextSink *sink, const View *view);

#endif
