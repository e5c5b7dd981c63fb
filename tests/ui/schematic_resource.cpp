#include "schematic_resource.h"

#include "res/resource.h"

#include <string.h>

bool LoadSchematicResource(const char *exe_path, SchematicResource *out)
{
    HMODULE module = LoadLibraryExA(exe_path, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL)
        return false;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDB_SCHEMATIC), (LPCSTR)RT_BITMAP);
    const unsigned char *data = found ? (const unsigned char *)LockResource(LoadResource(module, found)) : NULL;
    DWORD size = found ? SizeofResource(module, found) : 0;
    bool ok = data != NULL && size >= sizeof out->header + sizeof out->palette;
    if (ok) {
        memcpy(&out->header, data, sizeof out->header);
        memcpy(out->palette, data + out->header.biSize, sizeof out->palette);
        out->width = out->header.biWidth;
        out->height = out->header.biHeight;
        out->row_bytes = (out->width * out->header.biBitCount + 31) / 32 * 4;
        size_t offset = out->header.biSize + sizeof out->palette;
        ok = out->header.biBitCount == 1 && out->height > 0
            && size >= offset + (size_t)(out->row_bytes * out->height);
        if (ok)
            out->bits.assign(data + offset, data + offset + out->row_bytes * out->height);
    }
    FreeLibrary(module);
    return ok;
}
