// (being written)
#include "report.h"

void WriteResponseText(const TextSink *, const ResponseFigures *) {}
void WriteResponseJson(const TextSink *, const ResponseFigures *) {}
