// The cores a coil can be wound on. Add a row for another core: its name,
// mix, inductance of 100 turns, the band it suits and its size; the
// command lists coils in this order, and a tie between equally good coils
// goes to the one higher up.
#include "parts.h"

const char TOROID_CORES_SOURCE[] = "commonly published iron-powder toroid figures";

const ToroidCore TOROID_CORES[] = {
    // name     mix  AL (uH per 100 turns)  band (MHz)  outer and inner diameter, height (in / 1000)
    {"T37-3", 3, 120, 0.02, 1, 375, 205, 128},
    {"T50-3", 3, 175, 0.02, 1, 500, 303, 190},
    {"T68-3", 3, 195, 0.02, 1, 690, 370, 190},
    {"T37-1", 1, 80, 0.15, 2, 375, 205, 128},
    {"T50-1", 1, 100, 0.15, 2, 500, 303, 190},
    {"T68-1", 1, 115, 0.15, 2, 690, 370, 190},
    {"T37-2", 2, 40, 0.25, 10, 375, 205, 128},
    {"T50-2", 2, 49, 0.25, 10, 500, 303, 190},
    {"T68-2", 2, 57, 0.25, 10, 690, 370, 190},
    {"T37-6", 6, 30, 3, 40, 375, 205, 128},
    {"T50-6", 6, 40, 3, 40, 500, 303, 190},
    {"T68-6", 6, 47, 3, 40, 690, 370, 190},
    {"T37-10", 10, 25, 10, 100, 375, 205, 128},
    {"T50-10", 10, 31, 10, 100, 500, 303, 190},
    {"T68-10", 10, 32, 10, 100, 690, 370, 190},
};

const int TOROID_CORE_COUNT = sizeof TOROID_CORES / sizeof TOROID_CORES[0];
static_assert(sizeof TOROID_CORES / sizeof TOROID_CORES[0] <= MAX_COILS, "more cores than a report holds");
