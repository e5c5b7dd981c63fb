// The constants every layer shares, each written once: the circle, the
// unit factors between what a file or a person writes and SI, and the
// impedance every port and file is referred to.
#ifndef VANTREL_NUM_UNITS_H
#define VANTREL_NUM_UNITS_H

const double PI = 3.14159265358979323846;
const double TWO_PI = 2 * PI;

const double HZ_PER_HZ = 1;
const double HZ_PER_KHZ = 1e3;
const double HZ_PER_MHZ = 1e6;
const double HZ_PER_GHZ = 1e9;
const double MICRO_PER_UNIT = 1e6;
const double NANO_PER_UNIT = 1e9;
const double PICO_PER_UNIT = 1e12;
const double PERCENT = 100;
const double MM_PER_INCH = 25.4;

// The ports, the files and the S-parameters: 50 ohms.
const double REFERENCE_OHMS = 50;

// How far value is from ideal, in percent of ideal.
inline double ErrorPercent(double value, double ideal)
{
    return (value - ideal) / ideal * PERCENT;
}

#endif
