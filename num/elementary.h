// The elementary functions the response, the plot, the readers and the
// random numbers use, built only from IEEE operations that every target
// rounds alike, so the host, the 32-bit build and the page compute the
// same bits. The C libraries of the three targets differ in the last bit
// of theirs.
#ifndef VANTREL_NUM_ELEMENTARY_H
#define VANTREL_NUM_ELEMENTARY_H

// Each is within a few units in the last place of the true value.
double Log10(double x);          // x > 0
double NaturalLog(double x);     // x > 0
double Exp10(double x);          // 10^x
double Pow(double x, double y);  // x > 0
double SinDegrees(double degrees);
double CosDegrees(double degrees);

#endif
