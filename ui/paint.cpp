// The circuit picture on its grey ground. Everything is made and released
// within the one paint, so repainting never accumulates graphics objects.
#include "app.h"

#include "../res/resource.h"

const COLORREF GROUND_COLOUR = RGB(192, 192, 192);
const int SCHEMATIC_LEFT = 30;
const int SCHEMATIC_TOP = 21;
const int SCHEMATIC_WIDTH = 209;
const int SCHEMATIC_HEIGHT = 158;

void PaintSchematic(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);

    // The default pen outlines the ground, giving the thin black border.
    HBRUSH ground = CreateSolidBrush(GROUND_COLOUR);
    HGDIOBJ previous = SelectObject(dc, ground);
    Rectangle(dc, 0, 0, client.right, client.bottom);
    SelectObject(dc, previous);

    HBITMAP picture = LoadBitmapA(AppInstance, MAKEINTRESOURCEA(IDB_SCHEMATIC));
    HDC memory = CreateCompatibleDC(dc);
    SelectObject(memory, picture);
    BitBlt(dc, SCHEMATIC_LEFT, SCHEMATIC_TOP, SCHEMATIC_WIDTH, SCHEMATIC_HEIGHT, memory, 0, 0, SRCCOPY);

    DeleteDC(memory);
    DeleteObject(picture);
    DeleteObject(ground);
    EndPaint(window, &ps);
}
