// Reads a dialog template out of an exe's resources exactly as the
// resource compiler wrote it.
#ifndef VANTREL_TESTS_E2E_DIALOG_TEMPLATE_H
#define VANTREL_TESTS_E2E_DIALOG_TEMPLATE_H

#include <windows.h>

#include <string>
#include <vector>

// A name or ordinal: ordinals read "#NNN".
struct TemplateItem {
    DWORD style;
    DWORD ex_style;
    short x, y, cx, cy;
    WORD id;
    std::string cls;
    std::string text;
    WORD extra_bytes;
};

struct DialogTemplate {
    DWORD style;
    DWORD ex_style;
    short x, y, cx, cy;
    std::string menu;
    std::string cls;
    std::string caption;
    WORD point_size;
    std::string font;
    std::vector<TemplateItem> items;
};

bool LoadDialogTemplate(const char *exe_path, int id, DialogTemplate *out);

#endif
