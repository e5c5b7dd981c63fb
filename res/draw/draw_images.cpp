// Draws the program's two pictures, the circuit schematic and the icon,
// and writes them as the bitmap and icon files the resource script uses,
// the schematic once more as the PNG the page shows, and the icon as the
// PNG that desktops on Linux show:
//   draw_images OUTPUT_DIRECTORY
// Change the picture here, run it, and commit the files it writes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const int SCHEMATIC_WIDTH = 209;
const int SCHEMATIC_HEIGHT = 158;
// The coordinates in DrawIcon are literals laid out for this size, up to 31, so a new size means
// redrawing the icon.
const int ICON_SIZE = 32;

// A picture of palette indices, top row first.
struct Canvas {
    int width;
    int height;
    std::vector<uint8_t> pixels;
    // The palette index Plot writes; drawing code sets it anew before shapes of another colour.
    uint8_t ink;
};

Canvas MakeCanvas(int width, int height, uint8_t ground, uint8_t ink)
{
    Canvas c = {width, height, std::vector<uint8_t>((size_t)(width * height), ground), ink};
    return c;
}

void Plot(Canvas *c, int x, int y)
{
    // Pixels outside the picture are dropped, so a shape may run over an edge. Unchecked, x = -1
    // in row 1 would land on the last pixel of row 0.
    if (x >= 0 && x < c->width && y >= 0 && y < c->height)
        c->pixels[(size_t)(y * c->width + x)] = c->ink;
}

void Line(Canvas *c, int x0, int y0, int x1, int y1)
{
    int dx = abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham's line in integers, both ends drawn. From (0,0) to (3,1) dx is 3, dy is -1 and
    // error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
    int error = dx + dy;
    for (;;) {
        Plot(c, x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        // Taken once before either step, so both tests judge the same error and a diagonal move
        // can step x and y together.
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// points counts x, y pairs, so xy holds twice as many ints. Fewer than two points draw nothing.
void Polyline(Canvas *c, const int *xy, int points)
{
    for (int i = 1; i < points; ++i)
        Line(c, xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1]);
}

// Both corners are included: 1 to 29 is 29 pixels. A right or bottom before its opposite side
// draws nothing.
void FillRect(Canvas *c, int left, int top, int right, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            Plot(c, x, y);
}

// Which half of a circle to draw: the side the offsets may lie on.
enum Half { WHOLE, UPPER, RIGHT };

bool InHalf(Half half, int dx, int dy)
{
    // y grows downwards, so the upper half has dy <= 0. The centre's own row or column belongs to
    // the half, which lets arcs meet the wires drawn along it.
    return half == WHOLE || (half == UPPER && dy <= 0) || (half == RIGHT && dx >= 0);
}

// Midpoint circle: integer only, so the pixels never depend on a libm.
void Circle(Canvas *c, int cx, int cy, int r, Half half)
{
    // Walks one eighth of the circle, from (r, 0) until y passes x, and mirrors it into the other
    // seven. For r = 3 the steps are (3,0), (3,1) and (2,2), with error going -2, 1, 2.
    int x = r, y = 0, error = 1 - r;
    while (x >= y) {
        const int offsets[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto &o : offsets)
            if (InHalf(half, o[0], o[1]))
                Plot(c, cx + o[0], cy + o[1]);
        // y, and x where it moves, must step before error is updated, since both formulas use the
        // new values.
        ++y;
        if (error < 0) {
            error += 2 * y + 1;
        } else {
            --x;
            error += 2 * (y - x) + 1;
        }
    }
}

// Two crossed rectangles, 3 x 5 and 5 x 3, make a 5 x 5 spot without its corners.
void Dot(Canvas *c, int cx, int cy)
{
    FillRect(c, cx - 1, cy - 2, cx + 1, cy + 2);
    FillRect(c, cx - 2, cy - 1, cx + 2, cy + 1);
}

// A 5 x 7 pixel font holding just the characters the labels use.
struct Glyph {
    char character;
    // Top row first, '#' for ink. Text reads five characters of each row, so a new glyph's rows
    // must be that long.
    const char *rows[7];
};

const Glyph FONT[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
};
// Five columns of glyph and one blank.
const int GLYPH_ADVANCE = 6;
const int SPACE_ADVANCE = 4;

int TextWidth(const char *text)
{
    int width = 0;
    for (; *text; ++text)
        width += *text == ' ' ? SPACE_ADVANCE : GLYPH_ADVANCE;
    // The blank column after the last glyph is not counted: "51" is 6 + 6 - 1 = 11 wide. Text
    // ending in a space also loses one, and empty text gives -1.
    return width - 1;
}

void Text(Canvas *c, int left, int top, const char *text)
{
    for (; *text; ++text) {
        if (*text == ' ') {
            left += SPACE_ADVANCE;
            continue;
        }
        // A character missing from FONT draws nothing but still takes a glyph's width, so a label
        // with a new letter needs its glyph added.
        for (const Glyph &g : FONT) {
            if (g.character != *text)
                continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g.rows[row][col] == '#')
                        Plot(c, left + col, top + row);
        }
        left += GLYPH_ADVANCE;
    }
}

void CentredText(Canvas *c, int centre, int top, const char *text)
{
    Text(c, centre - TextWidth(text) / 2, top, text);
}

// Where the parts of the schematic stand.
const int MAIN_Y = 80;
// The layout mirrors about CENTRE_X: the terminals, the two outer junctions and the C2 and L2
// branches each average 104, the middle column of a picture 209 wide.
const int LEFT_TERMINAL_X = 12;
const int RIGHT_TERMINAL_X = 196;
const int LEFT_JUNCTION_X = 50;
const int CENTRE_X = 104;
const int RIGHT_JUNCTION_X = 158;
const int BRIDGE_Y = 32;
const int SPLIT_Y = 100;
const int JOIN_Y = 134;
const int C2_X = 84;
const int L2_X = 124;

void Resistor(Canvas *c, int left)
{
    // Starts and ends on the main line, 36 pixels apart. MainLine's wires count on that width: a
    // resistor at 57 ends at 93, where the next wire starts.
    const int zigzag[] = {left, MAIN_Y, left + 3, MAIN_Y - 5, left + 9, MAIN_Y + 5, left + 15, MAIN_Y - 5,
                          left + 21, MAIN_Y + 5, left + 27, MAIN_Y - 5, left + 33, MAIN_Y + 5, left + 36, MAIN_Y};
    Polyline(c, zigzag, 8);
    CentredText(c, left + 18, MAIN_Y - 15, "51");
}

// The circle has radius 3 and is left hollow, so MainLine starts and ends its wires 3 pixels from
// the terminal's centre.
void Terminal(Canvas *c, int x, int label_left)
{
    Circle(c, x, MAIN_Y, 3, WHOLE);
    Text(c, label_left, MAIN_Y + 9, "50 ohms");
}

void MainLine(Canvas *c)
{
    Terminal(c, LEFT_TERMINAL_X, 4);
    // Set from the right edge by the text's width: 209 - 5 - 39 puts the label's left at 165.
    Terminal(c, RIGHT_TERMINAL_X, SCHEMATIC_WIDTH - 5 - TextWidth("50 ohms"));
    Line(c, LEFT_TERMINAL_X + 3, MAIN_Y, 57, MAIN_Y);
    Resistor(c, 57);
    Line(c, 93, MAIN_Y, 115, MAIN_Y);
    Resistor(c, 115);
    Line(c, 151, MAIN_Y, RIGHT_TERMINAL_X - 3, MAIN_Y);
    Dot(c, LEFT_JUNCTION_X, MAIN_Y);
    Dot(c, CENTRE_X, MAIN_Y);
    Dot(c, RIGHT_JUNCTION_X, MAIN_Y);
}

// L1 and C1 in series over both resistors.
void Bridge(Canvas *c)
{
    // The coil's span must be a multiple of 8, the width of one arc. Here 32 gives four arcs,
    // centred at 70, 78, 86 and 94, the outer ones ending on the wires.
    const int coil_left = 66, coil_right = 98;
    const int plate_left = 126, plate_right = 132;
    Line(c, LEFT_JUNCTION_X, MAIN_Y, LEFT_JUNCTION_X, BRIDGE_Y);
    Line(c, LEFT_JUNCTION_X, BRIDGE_Y, coil_left, BRIDGE_Y);
    for (int cx = coil_left + 4; cx < coil_right; cx += 8)
        Circle(c, cx, BRIDGE_Y, 4, UPPER);
    Line(c, coil_left, BRIDGE_Y - 10, coil_right, BRIDGE_Y - 10);
    Line(c, coil_left, BRIDGE_Y - 12, coil_right, BRIDGE_Y - 12);
    CentredText(c, (coil_left + coil_right) / 2, BRIDGE_Y - 22, "L1");
    // The wire stops at the left plate and resumes at the right one, leaving the gap that makes
    // the capacitor symbol.
    Line(c, coil_right, BRIDGE_Y, plate_left, BRIDGE_Y);
    Line(c, plate_left, BRIDGE_Y - 8, plate_left, BRIDGE_Y + 8);
    Line(c, plate_right, BRIDGE_Y - 8, plate_right, BRIDGE_Y + 8);
    CentredText(c, (plate_left + plate_right) / 2, BRIDGE_Y - 22, "C1");
    Line(c, plate_right, BRIDGE_Y, RIGHT_JUNCTION_X, BRIDGE_Y);
    Line(c, RIGHT_JUNCTION_X, BRIDGE_Y, RIGHT_JUNCTION_X, MAIN_Y);
}

// C2 and L2 in parallel from the centre junction to ground.
void Shunt(Canvas *c)
{
    const int plate_top = 112, plate_bottom = 118;
    // The span is a multiple of the 6-pixel arcs: 24 gives four, centred at 107, 113, 119 and 125,
    // bulging right towards the two lines beside them.
    const int coil_top = 104, coil_bottom = 128;
    Line(c, CENTRE_X, MAIN_Y, CENTRE_X, SPLIT_Y);
    Line(c, C2_X, SPLIT_Y, L2_X, SPLIT_Y);
    Dot(c, CENTRE_X, SPLIT_Y);

    Line(c, C2_X, SPLIT_Y, C2_X, plate_top);
    Line(c, C2_X - 8, plate_top, C2_X + 8, plate_top);
    Line(c, C2_X - 8, plate_bottom, C2_X + 8, plate_bottom);
    Line(c, C2_X, plate_bottom, C2_X, JOIN_Y);
    Text(c, C2_X - 22, plate_top - 1, "C2");

    Line(c, L2_X, SPLIT_Y, L2_X, coil_top);
    for (int cy = coil_top + 3; cy < coil_bottom; cy += 6)
        Circle(c, L2_X, cy, 3, RIGHT);
    Line(c, L2_X, coil_bottom, L2_X, JOIN_Y);
    Line(c, L2_X + 8, coil_top, L2_X + 8, coil_bottom);
    Line(c, L2_X + 10, coil_top, L2_X + 10, coil_bottom);
    Text(c, L2_X + 15, (coil_top + coil_bottom) / 2 - 3, "L2");

    Line(c, C2_X, JOIN_Y, L2_X, JOIN_Y);
    Dot(c, CENTRE_X, JOIN_Y);
    Line(c, CENTRE_X, JOIN_Y, CENTRE_X, JOIN_Y + 8);
    // The ground symbol: three bars narrowing from 21 to 13 to 5 pixels.
    Line(c, CENTRE_X - 10, JOIN_Y + 8, CENTRE_X + 10, JOIN_Y + 8);
    Line(c, CENTRE_X - 6, JOIN_Y + 11, CENTRE_X + 6, JOIN_Y + 11);
    Line(c, CENTRE_X - 2, JOIN_Y + 14, CENTRE_X + 2, JOIN_Y + 14);
}

Canvas DrawSchematic()
{
    // These indices must match the order of the two palette entries in SchematicFile, and fit in
    // the one bit a pixel gets there.
    const uint8_t black = 0, white = 1;
    Canvas c = MakeCanvas(SCHEMATIC_WIDTH, SCHEMATIC_HEIGHT, white, black);
    const int frame[] = {0, 0, SCHEMATIC_WIDTH - 1, 0, SCHEMATIC_WIDTH - 1, SCHEMATIC_HEIGHT - 1,
                         0, SCHEMATIC_HEIGHT - 1, 0, 0};
    Polyline(&c, frame, 5);
    MainLine(&c);
    Bridge(&c);
    Shunt(&c);
    return c;
}

// The sixteen colours every display has: index, then RGB.
const uint8_t VGA_PALETTE[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
// Outside the palette's 0 to 15, so it must be mapped to something else before a pixel is packed
// or looked up in VGA_PALETTE.
const uint8_t TRANSPARENT = 0xFF;

// A coil over a capacitor, the two parts whose values the program gives,
// on a raised navy key.
Canvas DrawIcon()
{
    // Indices into VGA_PALETTE.
    const uint8_t black = 0, navy = 4, light_grey = 7, dark_grey = 8, yellow = 11, white = 15;
    Canvas c = MakeCanvas(ICON_SIZE, ICON_SIZE, TRANSPARENT, light_grey);
    // The order matters, as each rectangle covers most of the one before. What stays visible is a
    // light edge one pixel wide at the top and left and a dark one two wide at the bottom and
    // right.
    FillRect(&c, 1, 1, 29, 29);
    c.ink = dark_grey;
    FillRect(&c, 2, 2, 30, 30);
    c.ink = navy;
    FillRect(&c, 2, 2, 28, 28);

    // Two pixels thick, so the picture still reads at 32 pixels.
    c.ink = white;
    // The second pass repeats the coil and the capacitor's wires one row lower. The arcs, centred
    // at 10, 16 and 22, span 7 to 25 and join the wires on either side.
    for (int y = 12; y <= 13; ++y) {
        Line(&c, 4, y, 7, y);
        for (int cx = 10; cx <= 22; cx += 6)
            Circle(&c, cx, y, 3, UPPER);
        Line(&c, 25, y, 27, y);
        Line(&c, 4, y + 10, 13, y + 10);
        Line(&c, 18, y + 10, 27, y + 10);
    }
    // Drawn after the white wires, so the plates cover the wire ends at columns 13 and 18.
    c.ink = yellow;
    FillRect(&c, 13, 16, 14, 27);
    FillRect(&c, 17, 16, 18, 27);
    c.ink = black;
    // A black shadow on the last column and row. Row 0 and column 0 are left transparent.
    Line(&c, 31, 3, 31, 31);
    Line(&c, 3, 31, 31, 31);
    return c;
}

// Low byte first, as bitmap and icon files need: 0x1234 becomes 34 12. Higher bits are dropped.
void Put16(std::string *out, unsigned v)
{
    out->push_back((char)(v & 0xFF));
    out->push_back((char)((v >> 8) & 0xFF));
}

void Put32(std::string *out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The 40-byte BITMAPINFOHEADER, shared by the bitmap and the icon. The order and width of the
// fields are the format. A positive height announces bottom-up rows, which is how PackRows lays
// them out.
void PutInfoHeader(std::string *out, int width, int height, int bits, unsigned image_size, unsigned colours)
{
    Put32(out, 40);
    Put32(out, (unsigned)width);
    Put32(out, (unsigned)height);
    Put16(out, 1);
    Put16(out, (unsigned)bits);
    Put32(out, 0);  // uncompressed
    Put32(out, image_size);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, colours);
    Put32(out, 0);
}

int RowBytes(int width, int bits)
{
    // Rounds the bits up to whole 32-bit words. The schematic's 209 one-bit pixels take 240 / 32 =
    // 7 words, 28 bytes; the icon's rows take 16 bytes of colour and 4 of mask.
    return (width * bits + 31) / 32 * 4;
}

// Rows bottom-up, padded to four bytes, most significant bits leftmost.
std::string PackRows(const Canvas &c, int bits, uint8_t (*value)(uint8_t))
{
    std::string rows;
    int row_bytes = RowBytes(c.width, bits);
    for (int y = c.height - 1; y >= 0; --y) {
        std::string row((size_t)row_bytes, '\0');
        for (int x = 0; x < c.width; ++x) {
            int bit = x * bits;
            uint8_t v = value(c.pixels[(size_t)(y * c.width + x)]);
            // At 4 bits, x = 2 goes to the high half of byte 1 and x = 3 to the low half. The
            // value is ORed in, so it must fit in bits or it would spill into its neighbour.
            row[(size_t)(bit / 8)] = (char)(row[(size_t)(bit / 8)] | (v << (8 - bits - bit % 8)));
        }
        rows += row;
    }
    return rows;
}

uint8_t Itself(uint8_t v) { return v; }
// Transparent pixels must be colour 0, black: where the mask is 1 the colour is XORed with the
// screen, and another colour would tint it.
uint8_t OpaqueColour(uint8_t v) { return v == TRANSPARENT ? 0 : v; }
uint8_t TransparencyMask(uint8_t v) { return v == TRANSPARENT ? 1 : 0; }

std::string SchematicFile(const Canvas &c)
{
    // File header, info header and two palette entries, 62 bytes in all; also the offset at which
    // the pixels start.
    const unsigned header_size = 14 + 40 + 2 * 4;
    std::string bits = PackRows(c, 1, Itself);
    std::string out = "BM";
    Put32(&out, header_size + (unsigned)bits.size());
    Put32(&out, 0);
    Put32(&out, header_size);
    PutInfoHeader(&out, c.width, c.height, 1, (unsigned)bits.size(), 2);
    // Entries are blue, green, red and a reserved byte, unlike VGA_PALETTE's RGB.
    const uint8_t palette[2][4] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    out.append((const char *)palette, sizeof palette);
    return out + bits;
}

std::string IconFile(const Canvas &c)
{
    std::string colours = PackRows(c, 4, OpaqueColour);
    std::string mask = PackRows(c, 1, TransparencyMask);
    std::string image;
    // An icon image's height counts the colour rows and the mask rows.
    PutInfoHeader(&image, c.width, 2 * c.height, 4, (unsigned)(colours.size() + mask.size()), 16);
    for (const auto &rgb : VGA_PALETTE) {
        image.push_back((char)rgb[2]);
        image.push_back((char)rgb[1]);
        image.push_back((char)rgb[0]);
        image.push_back('\0');
    }
    // The colour rows come first, then the mask, as the icon format has it.
    image += colours + mask;

    std::string out;
    Put16(&out, 0);
    Put16(&out, 1);  // an icon, not a cursor
    Put16(&out, 1);
    // Width and height get one byte each here.
    out.push_back((char)c.width);
    out.push_back((char)c.height);
    out.push_back(16);
    out.push_back(0);
    Put16(&out, 1);
    Put16(&out, 4);
    Put32(&out, (unsigned)image.size());
    // The image's offset: the 6-byte directory header and its single 16-byte entry come before it.
    Put32(&out, 6 + 16);
    return out + image;
}

// PNG numbers are high byte first, the reverse of Put32.
void PutBig32(std::string *out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back((char)((v >> shift) & 0xFF));
}

uint32_t Crc32(const std::string &data)
{
    uint32_t crc = 0xFFFFFFFFu;
    // Unsigned, since a negative char would be sign-extended and spoil the upper bits of crc. The
    // inner loop takes a bit at a time: 0u - (crc & 1) is all ones when the low bit is set, else
    // 0, so it switches the polynomial in or out.
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutChunk(std::string *out, const char *type, const std::string &data)
{
    // The length counts the data alone, while the checksum covers the type as well.
    PutBig32(out, (uint32_t)data.size());
    std::string typed = std::string(type) + data;
    *out += typed;
    PutBig32(out, Crc32(typed));
}

// Deflate's bits, packed into bytes from the lowest bit up.
struct BitPacker {
    std::string bytes;
    uint32_t pending;
    int count;
};

void PutBits(BitPacker *p, uint32_t value, int count)
{
    p->pending |= value << p->count;
    p->count += count;
    for (; p->count >= 8; p->count -= 8) {
        p->bytes.push_back((char)(p->pending & 0xFF));
        p->pending >>= 8;
    }
}

// A Huffman code goes out from its highest bit down.
void PutCode(BitPacker *p, uint32_t code, int length)
{
    for (int bit = length - 1; bit >= 0; --bit)
        PutBits(p, (code >> bit) & 1, 1);
}

// A symbol of deflate's fixed literal and length code (RFC 1951, 3.2.6).
void PutFixedSymbol(BitPacker *p, int symbol)
{
    if (symbol < 144)
        PutCode(p, 0x30 + (uint32_t)symbol, 8);
    else if (symbol < 256)
        PutCode(p, 0x190 + (uint32_t)(symbol - 144), 9);
    else if (symbol < 280)
        PutCode(p, (uint32_t)(symbol - 256), 7);
    else
        PutCode(p, 0xC0 + (uint32_t)(symbol - 280), 8);
}

// Deflate's lengths and distances, each a code's first value and the
// extra bits that follow it.
struct Span {
    int first;
    int extra_bits;
};
const Span LENGTHS[] = {
    {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1}, {13, 1},
    {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3}, {59, 3},
    {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
};
const Span DISTANCES[] = {
    {1, 0},     {2, 0},     {3, 0},     {4, 0},     {5, 1},     {7, 1},     {9, 2},     {13, 2},
    {17, 3},    {25, 3},    {33, 4},    {49, 4},    {65, 5},    {97, 5},    {129, 6},   {193, 6},
    {257, 7},   {385, 7},   {513, 8},   {769, 8},   {1025, 9},  {1537, 9},  {2049, 10}, {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13},
};
const int FIRST_LENGTH_SYMBOL = 257;
const int END_OF_BLOCK = 256;
const int SHORTEST_MATCH = 3;
const int LONGEST_MATCH = 258;
const int WINDOW = 32768;

// The code whose span holds value, and value's extra bits after it.
template <size_t N>
int SpanIndex(const Span (&spans)[N], int value)
{
    int i = (int)N - 1;
    while (spans[i].first > value)
        --i;
    return i;
}

void PutMatch(BitPacker *p, int length, int distance)
{
    int l = SpanIndex(LENGTHS, length);
    PutFixedSymbol(p, FIRST_LENGTH_SYMBOL + l);
    PutBits(p, (uint32_t)(length - LENGTHS[l].first), LENGTHS[l].extra_bits);
    int d = SpanIndex(DISTANCES, distance);
    PutCode(p, (uint32_t)d, 5);
    PutBits(p, (uint32_t)(distance - DISTANCES[d].first), DISTANCES[d].extra_bits);
}

// The longest earlier copy of what starts at at, as its length (0 when
// shorter than deflate's shortest) and how far back it is. A picture of a
// few kilobytes is searched whole.
int LongestMatch(const std::string &data, size_t at, int *distance)
{
    int best = 0;
    size_t limit = data.size() - at < (size_t)LONGEST_MATCH ? data.size() - at : (size_t)LONGEST_MATCH;
    for (size_t from = at > (size_t)WINDOW ? at - WINDOW : 0; from < at; ++from) {
        size_t n = 0;
        while (n < limit && data[from + n] == data[at + n])
            ++n;
        if ((int)n > best) {
            best = (int)n;
            *distance = (int)(at - from);
        }
    }
    return best >= SHORTEST_MATCH ? best : 0;
}

// One final block of deflate's fixed code, each byte either a literal or
// the start of the longest earlier copy, unless a longer one starts at the
// next byte: line art repeats itself, and this takes the schematic to a
// seventh of its bitmap with no table in the file.
std::string Deflate(const std::string &data)
{
    BitPacker p = {std::string(), 0, 0};
    PutBits(&p, 1, 1);  // the final block
    PutBits(&p, 1, 2);  // of the fixed code
    for (size_t at = 0; at < data.size();) {
        int distance = 0, later_distance = 0;
        int length = LongestMatch(data, at, &distance);
        if (length == 0 || (at + 1 < data.size() && LongestMatch(data, at + 1, &later_distance) > length)) {
            PutFixedSymbol(&p, (unsigned char)data[at]);
            ++at;
        } else {
            PutMatch(&p, length, distance);
            at += (size_t)length;
        }
    }
    PutFixedSymbol(&p, END_OF_BLOCK);
    PutBits(&p, 0, 7);  // the last byte filled
    return p.bytes;
}

uint32_t Adler32(const std::string &data)
{
    uint32_t a = 1, b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// A PNG of one image chunk: IHDR's size, then header_tail (depth, colour
// type, compression, filter and interlace), and the zlib stream z.
std::string PngFileFromRows(int width, int height, const std::string &header_tail, const std::string &z)
{
    std::string header;
    PutBig32(&header, (uint32_t)width);
    PutBig32(&header, (uint32_t)height);
    header += header_tail;
    std::string out = "\x89PNG\r\n\x1a\n";
    PutChunk(&out, "IHDR", header);
    PutChunk(&out, "IDAT", z);
    PutChunk(&out, "IEND", "");
    return out;
}

// The icon in full colour with its transparency, as a PNG whose one
// deflate block is stored: small pictures need no compression.
std::string PngFile(const Canvas &c)
{
    std::string raw;
    for (int y = 0; y < c.height; ++y) {
        raw.push_back('\0');  // no filter
        for (int x = 0; x < c.width; ++x) {
            uint8_t v = c.pixels[(size_t)(y * c.width + x)];
            const uint8_t *rgb = VGA_PALETTE[v == TRANSPARENT ? 0 : v];
            raw.append((const char *)rgb, 3);
            raw.push_back(v == TRANSPARENT ? '\0' : (char)0xFF);
        }
    }
    std::string z = "\x78\x01\x01";  // zlib header, then the final stored block
    Put16(&z, (unsigned)raw.size());
    Put16(&z, (unsigned)raw.size() ^ 0xFFFF);
    z += raw;
    PutBig32(&z, Adler32(raw));
    return PngFileFromRows(c.width, c.height, std::string("\x08\x06\x00\x00\x00", 5), z);  // 8-bit RGBA, no interlace
}

// The schematic for the page: its bits as the bitmap's, one bit a pixel
// (0 black, 1 white, as PNG's grey levels take them), top row first, and
// compressed.
std::string SchematicPngFile(const Canvas &c)
{
    std::string raw;
    int row_bytes = (c.width + 7) / 8;
    for (int y = 0; y < c.height; ++y) {
        raw.push_back('\0');  // no filter
        std::string row((size_t)row_bytes, '\0');
        for (int x = 0; x < c.width; ++x)
            row[(size_t)(x / 8)] = (char)(row[(size_t)(x / 8)] | (c.pixels[(size_t)(y * c.width + x)] << (7 - x % 8)));
        raw += row;
    }
    std::string z = "\x78\x01";  // zlib's header: deflate, a 32 KiB window
    z += Deflate(raw);
    PutBig32(&z, Adler32(raw));
    return PngFileFromRows(c.width, c.height, std::string("\x01\x00\x00\x00\x00", 5), z);  // 1-bit grey
}

bool WriteFile(const std::string &path, const std::string &data)
{
    // Binary mode, so that Windows does not turn a byte equal to '\n' into two.
    FILE *f = fopen(path.c_str(), "wb");
    if (f == NULL)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, as buffered data may fail to reach the disk only then.
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: draw_images OUTPUT_DIRECTORY\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!WriteFile(dir + "/schematic.bmp", SchematicFile(DrawSchematic()))
        || !WriteFile(dir + "/schematic.png", SchematicPngFile(DrawSchematic()))
        || !WriteFile(dir + "/vantrel.ico", IconFile(DrawIcon()))
        || !WriteFile(dir + "/vantrel.png", PngFile(DrawIcon()))) {
        perror("draw_images");
        return 1;
    }
    return 0;
}
