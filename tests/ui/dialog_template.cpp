#include "dialog_template.h"

namespace {

struct Reader {
    const BYTE *p;
    const BYTE *end;
    bool ok;

    WORD Word()
    {
        if (p + 2 > end) {
            ok = false;
            return 0;
        }
        WORD w = (WORD)(p[0] | p[1] << 8);
        p += 2;
        return w;
    }
    DWORD Dword()
    {
        DWORD low = Word();
        return low | (DWORD)Word() << 16;
    }
    short Short() { return (short)Word(); }
    std::string String()
    {
        std::string s;
        for (WORD c = Word(); ok && c != 0; c = Word())
            s += c < 0x80 ? (char)c : '?';
        return s;
    }
    std::string NameOrOrdinal()
    {
        WORD first = Word();
        if (first == 0)
            return "";
        if (first == 0xFFFF)
            return "#" + std::to_string(Word());
        p -= 2;
        return String();
    }
    void AlignToDword(const BYTE *start)
    {
        while ((p - start) % 4 != 0)
            ++p;
    }
};

}  // namespace

bool LoadDialogTemplate(const char *exe_path, int id, DialogTemplate *out)
{
    HMODULE module = LoadLibraryExA(exe_path, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL)
        return false;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), (LPCSTR)RT_DIALOG);
    const BYTE *data = found ? (const BYTE *)LockResource(LoadResource(module, found)) : NULL;
    Reader r = {data, data + (found ? SizeofResource(module, found) : 0), data != NULL};
    out->style = r.Dword();
    out->ex_style = r.Dword();
    WORD count = r.Word();
    out->x = r.Short();
    out->y = r.Short();
    out->cx = r.Short();
    out->cy = r.Short();
    out->menu = r.NameOrOrdinal();
    out->cls = r.NameOrOrdinal();
    out->caption = r.String();
    out->point_size = 0;
    if (out->style & DS_SETFONT) {
        out->point_size = r.Word();
        out->font = r.String();
    }
    out->items.clear();
    for (WORD i = 0; i < count && r.ok; ++i) {
        r.AlignToDword(data);
        TemplateItem item;
        item.style = r.Dword();
        item.ex_style = r.Dword();
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = r.Word();
        item.cls = r.NameOrOrdinal();
        item.text = r.NameOrOrdinal();
        item.extra_bytes = r.Word();
        r.p += item.extra_bytes;
        out->items.push_back(item);
    }
    FreeLibrary(module);
    return r.ok;
}
