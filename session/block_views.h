// The views of a session's blocks, for the files that render them beside
// the report (the build sheet).
#ifndef VANTREL_SESSION_BLOCK_VIEWS_H
#define VANTREL_SESSION_BLOCK_VIEWS_H

#include "session.h"

// The views of the blocks the report shows, in the table's order, their
// words naming the settings in the words given; returns how many. The
// views are the session's one set, so the last call's stand.
int BuildSessionViews(const Session *session, OptionWords words, const View **shown);

#endif
