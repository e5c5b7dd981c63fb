// What the watch (watch.cpp) reads of the blocks the last frequency's
// work made: the measurement's figures and its block's view.
#ifndef VANTREL_SESSION_BLOCKS_H
#define VANTREL_SESSION_BLOCKS_H

#include "session.h"

// NULL when the last work analysed no measurement.
const MeasuredFigures *SessionMeasured(const Session *session);
const View *SessionMeasuredView(const Session *session);

#endif
