// Decibels, said once: the level of a power ratio such as |S|^2 and the
// loss that is its negative, for the response, the measurement and the
// plot, and the factor of a magnitude's decibels, as Touchstone's DB
// format writes them.
#ifndef VANTREL_NUM_DECIBELS_H
#define VANTREL_NUM_DECIBELS_H

const double DB_PER_DECADE_OF_POWER = 10;
const double DB_PER_DECADE_OF_MAGNITUDE = 20;

// A level in dB from a squared magnitude |S|^2: 10 log10 |S|^2, i.e.
// 20 log10 |S|; -infinity when |S| is exactly 0 (a perfect match).
double LevelDb(double squared_magnitude);
// The loss, -20 log10 |S|: +infinity (JSON null) when |S| is exactly 0,
// and +0 rather than -0 for |S| = 1.
double LossDb(double squared_magnitude);

#endif
