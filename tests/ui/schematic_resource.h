// Reads the schematic bitmap straight out of an exe's resources, to check
// both the resource itself and what the window shows of it.
#ifndef VANTREL_TESTS_E2E_SCHEMATIC_RESOURCE_H
#define VANTREL_TESTS_E2E_SCHEMATIC_RESOURCE_H

#include <windows.h>

#include <vector>

struct SchematicResource {
    BITMAPINFOHEADER header;
    RGBQUAD palette[2];
    int width;
    int height;
    int row_bytes;
    std::vector<unsigned char> bits;  // rows as stored: bottom-up
    bool IsWhite(int x, int top_down_y) const
    {
        const unsigned char *row = &bits[(size_t)((height - 1 - top_down_y) * row_bytes)];
        bool bit = (row[x / 8] >> (7 - x % 8)) & 1;
        return (bit ? palette[1] : palette[0]).rgbRed != 0;
    }
};

bool LoadSchematicResource(const char *exe_path, SchematicResource *out);

#endif
