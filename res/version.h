// Who and what the program is: shared by the About box and the file's
// version information, so the two always agree.
#ifndef VANTREL_RES_VERSION_H
#define VANTREL_RES_VERSION_H

#define VANTREL_VERSION_NUMBERS 1, 0, 0, 0
#define VANTREL_VERSION_TEXT "1.0.0"
#define VANTREL_PRODUCT "Vantrel"
#define VANTREL_DESCRIPTION "Vantrel 50-ohm bridged-T diplexer calculator"
#define VANTREL_COPYRIGHT "Copyright (C) 2026 Vantrel"
#define VANTREL_RIGHTS "All rights reserved."
#define VANTREL_FREEWARE "This program is freeware."
#define VANTREL_SOURCE_HEADING "The source lives in the"
#define VANTREL_SOURCE_PLACE "Vantrel project repository"
#define VANTREL_CREDIT "Circuit: the classic bridged-T diplexer"

#endif
