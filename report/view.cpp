// The views' building and their three renderings: text, JSON, and the
// lines as the page draws them.
#include "view.h"

#include "json.h"
#include "report.h"

#include "num/text_append.h"

#include <string.h>

namespace {

// The text report's label column, after two blanks.
const int LABEL_WIDTH = 14;
const char LABEL_INDENT[] = "  ";
const char PATH_SEPARATOR = '.';
const char INDEX_SEGMENT = '#';

ViewLine *LastLine(View *view)
{
    return &view->lines[view->line_count - 1];
}

// A member for the last line; NULL when the view is full, which its
// capacities are set never to be.
ViewMember *NewMember(View *view, const char *path, int index, MemberKind kind)
{
    if (view->member_count >= MAX_VIEW_MEMBERS || view->line_count == 0)
        return NULL;
    ViewMember *member = &view->members[view->member_count++];
    member->prefix = view->member_prefix;
    member->path = path;
    member->index = index;
    member->kind = kind;
    member->numbers[0] = member->numbers[1] = 0;
    member->count = 0;
    member->string = NULL;
    member->view = NULL;
    member->line = member->cell = 0;
    LastLine(view)->member_count++;
    return member;
}

void WriteBlanks(const TextSink *sink, int count)
{
    for (int i = 0; i < count; ++i)
        WriteText(sink, " ");
}

}  // namespace

void StartView(View *view, const char *name)
{
    view->name = name;
    view->member_prefix = "";
    view->line_count = 0;
    view->member_count = 0;
    view->text_length = 0;
    view->text[0] = '\0';
}

void AddLine(View *view, const char *key, const char *label, int json_rank)
{
    if (view->line_count >= MAX_VIEW_LINES)
        return;
    ViewLine *line = &view->lines[view->line_count++];
    line->key = key;
    line->label = label;
    line->heads_columns = false;
    line->shown = true;
    line->json_rank = json_rank;
    line->cell_count = 0;
    line->first_member = view->member_count;
    line->member_count = 0;
}

void AddHiddenLine(View *view, const char *key, int json_rank)
{
    AddLine(view, key, "", json_rank);
    LastLine(view)->shown = false;
}

void MarkColumnHeads(View *view)
{
    LastLine(view)->heads_columns = true;
}

void AddCell(View *view, int width, bool keeps_blank)
{
    ViewLine *line = LastLine(view);
    if (line->cell_count >= MAX_LINE_CELLS)
        return;
    ViewCell *cell = &line->cells[line->cell_count++];
    cell->lead = NULL;
    cell->start = view->text_length;
    cell->length = 0;
    cell->width = width;
    cell->keeps_blank = keeps_blank;
}

void AddCellLead(View *view, const char *lead)
{
    ViewLine *line = LastLine(view);
    line->cells[line->cell_count - 1].lead = lead;
}

void AppendCellText(View *view, const char *text)
{
    ViewLine *line = LastLine(view);
    ViewCell *cell = &line->cells[line->cell_count - 1];
    view->text_length = AppendBounded(view->text, VIEW_TEXT_CAPACITY, view->text_length, text);
    cell->length = view->text_length - cell->start;
}

void AppendFormatted(View *view, size_t (*format)(char *, double), double value)
{
    char text[NUMBER_TEXT_CAPACITY];
    format(text, value);
    AppendCellText(view, text);
}

void AppendFixed(View *view, double value, int decimals)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatFixed(text, sizeof text, value, decimals);
    AppendCellText(view, text);
}

void AddTextCell(View *view, const char *text, int width)
{
    AddCell(view, width);
    AppendCellText(view, text);
}

void SetMemberPrefix(View *view, const char *prefix)
{
    view->member_prefix = prefix;
}

void AddNumberMember(View *view, const char *path, double value, int index)
{
    if (ViewMember *member = NewMember(view, path, index, MEMBER_NUMBER))
        member->numbers[0] = value;
}

// Apart from the indexed one, so that its many calls need not each pass
// an index of none.
void AddNumberMember(View *view, const char *path, double value)
{
    AddNumberMember(view, path, value, -1);
}

void AddNumbersMember(View *view, const char *path, const double *values, int count, int index)
{
    if (ViewMember *member = NewMember(view, path, index, MEMBER_NUMBERS)) {
        member->count = count < MAX_MEMBER_NUMBERS ? count : MAX_MEMBER_NUMBERS;
        for (int i = 0; i < member->count; ++i)
            member->numbers[i] = values[i];
    }
}

void AddStringMember(View *view, const char *path, const char *value, int index)
{
    if (ViewMember *member = NewMember(view, path, index, MEMBER_STRING))
        member->string = value;
}

void AddBoolMember(View *view, const char *path, bool value, int index)
{
    if (ViewMember *member = NewMember(view, path, index, MEMBER_BOOL))
        member->numbers[0] = value ? 1 : 0;
}

void AddNullMember(View *view, const char *path, int index)
{
    NewMember(view, path, index, MEMBER_NULL);
}

void AddCellTextMember(View *view, const char *path, int index)
{
    int line = view->line_count - 1;
    if (line < 0 || view->lines[line].cell_count == 0)
        return;
    if (ViewMember *member = NewMember(view, path, index, MEMBER_CELL_TEXT)) {
        member->view = view;
        member->line = line;
        member->cell = view->lines[line].cell_count - 1;
    }
}

// ---- Text

void WriteCellText(const TextSink *sink, const View *view, const ViewCell *cell)
{
    if (cell->lead != NULL)
        WriteText(sink, cell->lead);
    sink->write(sink->context, view->text + cell->start, cell->length);
}

void WriteViewLineText(const TextSink *sink, const View *view, const ViewLine *line)
{
    if (line->label != NULL) {
        WriteText(sink, LABEL_INDENT);
        WriteText(sink, line->label);
        WriteBlanks(sink, LABEL_WIDTH - (int)strlen(line->label));
    }
    for (int c = 0; c < line->cell_count; ++c) {
        const ViewCell *cell = &line->cells[c];
        WriteCellText(sink, view, cell);
        int length = (int)cell->length + (cell->lead != NULL ? (int)strlen(cell->lead) : 0);
        WriteBlanks(sink, cell->width - length);
        if (cell->keeps_blank && length >= cell->width)
            WriteText(sink, " ");
    }
    WriteText(sink, "\n");
}

void WriteViewText(const TextSink *sink, const View *view)
{
    for (int i = 0; i < view->line_count; ++i) {
        if (view->lines[i].shown)
            WriteViewLineText(sink, view, &view->lines[i]);
    }
}

// ---- JSON: the members gathered into a tree by their paths, then
// written depth first.

namespace {

// A segment of a path: a name, or an index in an array.
struct Segment {
    const char *name;
    size_t length;
    int index;  // -1 for a name
};

// The segment of member's path at *at, and *at moved past it; false at
// the path's end.
bool NextSegment(const ViewMember *member, const char **at, Segment *segment)
{
    const char *p = *at;
    if (*p == '\0')
        return false;
    const char *end = strchr(p, PATH_SEPARATOR);
    if (end == NULL)
        end = p + strlen(p);
    segment->name = p;
    segment->length = (size_t)(end - p);
    segment->index = segment->length == 1 && *p == INDEX_SEGMENT ? member->index : -1;
    *at = *end == PATH_SEPARATOR ? end + 1 : end;
    return true;
}

struct JsonNode {
    Segment segment;
    const ViewMember *member;  // a leaf's value, else NULL
    int first_child;
    int last_child;
    int next;
};

// Every segment of every member of the largest report, and the root.
const int MAX_JSON_NODES = 4 * MAX_VIEW_MEMBERS;
const int NO_NODE = -1;

struct JsonTree {
    JsonNode nodes[MAX_JSON_NODES];
    int count;
};

JsonTree tree;

bool SameSegment(const Segment *a, const Segment *b)
{
    if (a->index >= 0 || b->index >= 0)
        return a->index == b->index;
    return a->length == b->length && memcmp(a->name, b->name, a->length) == 0;
}

int NewNode(const Segment *segment)
{
    if (tree.count >= MAX_JSON_NODES)
        return NO_NODE;
    JsonNode *node = &tree.nodes[tree.count];
    node->segment = *segment;
    node->member = NULL;
    node->first_child = node->last_child = node->next = NO_NODE;
    return tree.count++;
}

// The child of parent with the segment, made when there is none; the
// last child is looked at first, since a container's members mostly
// come together.
int ChildNode(int parent, const Segment *segment)
{
    JsonNode *node = &tree.nodes[parent];
    if (node->last_child != NO_NODE && SameSegment(&tree.nodes[node->last_child].segment, segment))
        return node->last_child;
    for (int child = node->first_child; child != NO_NODE; child = tree.nodes[child].next) {
        if (SameSegment(&tree.nodes[child].segment, segment))
            return child;
    }
    int child = NewNode(segment);
    if (child == NO_NODE)
        return NO_NODE;
    node = &tree.nodes[parent];
    if (node->last_child == NO_NODE)
        node->first_child = child;
    else
        tree.nodes[node->last_child].next = child;
    node->last_child = child;
    return child;
}

void AddToTree(const ViewMember *member)
{
    int node = 0;
    const char *const parts[] = {member->prefix, member->path};
    for (const char *at : parts) {
        Segment segment;
        while (node != NO_NODE && NextSegment(member, &at, &segment))
            node = ChildNode(node, &segment);
    }
    if (node != NO_NODE)
        tree.nodes[node].member = member;
}

void WriteMemberValue(const TextSink *sink, const ViewMember *member)
{
    switch (member->kind) {
    case MEMBER_NUMBER:
        WriteJsonNumber(sink, member->numbers[0]);
        break;
    case MEMBER_NUMBERS:
        WriteText(sink, "[");
        for (int i = 0; i < member->count; ++i) {
            if (i > 0)
                WriteText(sink, ", ");
            WriteJsonNumber(sink, member->numbers[i]);
        }
        WriteText(sink, "]");
        break;
    case MEMBER_STRING:
        WriteJsonString(sink, member->string);
        break;
    case MEMBER_BOOL:
        WriteText(sink, member->numbers[0] != 0 ? "true" : "false");
        break;
    case MEMBER_NULL:
        WriteText(sink, "null");
        break;
    case MEMBER_CELL_TEXT: {
        TextSink escaped = JsonEscapingSink(sink);
        WriteText(sink, "\"");
        WriteCellText(&escaped, member->view, &member->view->lines[member->line].cells[member->cell]);
        WriteText(sink, "\"");
        break;
    }
    }
}

void WriteNode(const TextSink *sink, int index)
{
    const JsonNode *node = &tree.nodes[index];
    if (node->member != NULL) {
        WriteMemberValue(sink, node->member);
        return;
    }
    bool array = node->first_child != NO_NODE && tree.nodes[node->first_child].segment.index >= 0;
    WriteText(sink, array ? "[" : "{");
    for (int child = node->first_child; child != NO_NODE; child = tree.nodes[child].next) {
        if (child != node->first_child)
            WriteText(sink, ", ");
        if (!array) {
            const Segment *segment = &tree.nodes[child].segment;
            WriteText(sink, "\"");
            sink->write(sink->context, segment->name, segment->length);
            WriteText(sink, "\": ");
        }
        WriteNode(sink, child);
    }
    WriteText(sink, array ? "]" : "}");
}

void AddLineMembers(const View *view, const ViewLine *line)
{
    for (int m = 0; m < line->member_count; ++m)
        AddToTree(&view->members[line->first_member + m]);
}

void BuildTree(const View *const *views, int count)
{
    tree.count = 0;
    Segment root = {"", 0, -1};
    NewNode(&root);
    for (int v = 0; v < count; ++v) {
        const View *view = views[v];
        int lowest = 0, highest = 0;
        for (int i = 0; i < view->line_count; ++i) {
            int rank = view->lines[i].json_rank;
            lowest = i == 0 || rank < lowest ? rank : lowest;
            highest = i == 0 || rank > highest ? rank : highest;
        }
        for (int rank = lowest; rank <= highest; ++rank) {
            for (int i = 0; i < view->line_count; ++i) {
                if (view->lines[i].json_rank == rank)
                    AddLineMembers(view, &view->lines[i]);
            }
        }
    }
}

}  // namespace

void WriteViewsJson(const TextSink *sink, const View *const *views, int count)
{
    BuildTree(views, count);
    WriteNode(sink, 0);
}

void WriteViewLinesJson(const TextSink *sink, const View *view)
{
    WriteText(sink, "[");
    bool first = true;
    for (int i = 0; i < view->line_count; ++i) {
        const ViewLine *line = &view->lines[i];
        if (!line->shown)
            continue;
        WriteText(sink, first ? "{" : ", {");
        first = false;
        WriteJsonKey(sink, "key");
        WriteJsonString(sink, line->key);
        WriteText(sink, ", ");
        WriteJsonKey(sink, "label");
        if (line->label != NULL)
            WriteJsonString(sink, line->label);
        else
            WriteText(sink, "null");
        if (line->heads_columns)
            WriteText(sink, ", \"heads\": true");
        WriteText(sink, ", \"cells\": [");
        TextSink escaped = JsonEscapingSink(sink);
        for (int c = 0; c < line->cell_count; ++c) {
            WriteText(sink, c > 0 ? ", \"" : "\"");
            WriteCellText(&escaped, view, &line->cells[c]);
            WriteText(sink, "\"");
        }
        WriteText(sink, "]}");
    }
    WriteText(sink, "]");
}
