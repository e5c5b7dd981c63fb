#include "circuits.h"

#include "num/units.h"

#include <stddef.h>

DiplexerCircuit IdealCircuit(const PartsReport *report, double resistor_ohms, double coil_q)
{
    return MakeDiplexer(resistor_ohms, report->microhenries, report->picofarads, coil_q);
}

bool AsBuiltCircuit(const PartsReport *report, double resistor_ohms, double coil_q, DiplexerCircuit *circuit)
{
    if (!report->has_as_built)
        return false;
    *circuit = MakeDiplexer(resistor_ohms, report->as_built.microhenries, report->as_built.picofarads, coil_q);
    return true;
}

void ComputeResponse(const PartsReport *report, double resistor_ohms, double coil_q, ResponseFigures *response)
{
    DiplexerCircuit ideal = IdealCircuit(report, resistor_ohms, coil_q);
    DiplexerCircuit as_built;
    bool has_as_built = AsBuiltCircuit(report, resistor_ohms, coil_q, &as_built);
    ComputeCircuitResponse(report->frequency_mhz * HZ_PER_MHZ, resistor_ohms, coil_q, &ideal,
                           has_as_built ? &as_built : NULL, response);
}
