// (being written)
#include "report.h"

void WriteMeasuredText(const TextSink *, const MeasuredFigures *) {}
void WriteMeasuredJson(const TextSink *, const MeasuredFigures *) {}
