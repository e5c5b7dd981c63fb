// The two reactance formulas. Each step is one rounding of plain double
// arithmetic in the order written, except the angular frequency, which is
// kept in single precision: the values shown depend on both.
#include "diplexer.h"

#include <string.h>

bool IsFrequencyAccepted(double frequency)
{
    return !(frequency < MIN_FREQUENCY_MHZ) && !(frequency > MAX_FREQUENCY_MHZ)
        && frequency == frequency;
}

float AngularFrequency(double frequency)
{
    double product = frequency * ANGULAR_FACTOR;
    return (float)product;
}

double InductanceMicrohenries(float angular)
{
    return (double)DESIGN_RESISTANCE / angular;
}

double CapacitancePicofarads(float angular)
{
    double reactance_product = (double)angular * DESIGN_RESISTANCE;
    double microfarads = 1.0 / reactance_product;
    return microfarads * PICOFARADS_PER_MICROFARAD;
}

static void FormatValue(char *text, double value, int decimals, const char *unit)
{
    size_t length = FormatFixed(text, VALUE_TEXT_CAPACITY - strlen(unit), value, decimals);
    memcpy(text + length, unit, strlen(unit) + 1);
}

void FormatDiplexerValues(double frequency, char *inductance, char *capacitance)
{
    float angular = AngularFrequency(frequency);
    FormatValue(inductance, InductanceMicrohenries(angular), INDUCTANCE_DECIMALS, INDUCTANCE_UNIT);
    FormatValue(capacitance, CapacitancePicofarads(angular), CAPACITANCE_DECIMALS, CAPACITANCE_UNIT);
}
