// Where a measurement may come from, one row a source: the first row
// that takes the measurement's name reads it. A device goes above the
// file, which takes any name.
#include "session.h"

const SourceKind *const SOURCE_KINDS[] = {
    &VNA_DEVICE_SOURCE,
    &TOUCHSTONE_FILE_SOURCE,
};
const int SOURCE_KIND_COUNT = sizeof SOURCE_KINDS / sizeof SOURCE_KINDS[0];
