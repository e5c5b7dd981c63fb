// (being written)
#include "report.h"

#include "rf/response.h"

void WriteResponseText(const TextSink *, const ResponseFigures *) {}
void WriteResponseJson(const TextSink *, const ResponseFigures *) {}
