// The enamelled copper wires a coil can be wound with, from AWG 16 to 36,
// thickest first. The bare copper follows from the gauge itself; the
// enamel of a single build is the standard's: each row gives its minimum
// increase of the diameter over the bare wire and the greatest overall
// diameter it allows, in ten-thousandths of an inch, as published.
#include "parts.h"

const char MAGNET_WIRE_SOURCE[] =
    "NEMA MW 1000 single build (single film) limits, as in a maker's published round magnet wire table";

const MagnetWire MAGNET_WIRES[] = {
    // AWG  minimum increase  maximum overall diameter
    {16, 14, 531}, {17, 14, 475}, {18, 13, 424}, {19, 12, 379}, {20, 12, 339}, {21, 11, 303}, {22, 11, 270},
    {23, 10, 243}, {24, 10, 217}, {25, 9, 194},  {26, 9, 173},  {27, 8, 156},  {28, 8, 140},  {29, 7, 126},
    {30, 7, 112},  {31, 6, 100},  {32, 6, 91},   {33, 5, 81},   {34, 5, 72},   {35, 4, 64},   {36, 4, 58},
};

const int MAGNET_WIRE_COUNT = sizeof MAGNET_WIRES / sizeof MAGNET_WIRES[0];
