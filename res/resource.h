// Resource and control identifiers, shared by the program and its
// resource script. Kept free of C++ so the resource compiler can read it.
#ifndef VANTREL_RES_RESOURCE_H
#define VANTREL_RES_RESOURCE_H

#define IDD_MAIN 101
#define IDD_ABOUT 103
#define IDI_APP 110
#define IDB_SCHEMATIC 112

#define IDC_CALCULATE 1001
#define IDC_ABOUT 1012
#define IDC_FREQUENCY 1035
#define IDC_INDUCTANCE 1036
#define IDC_CAPACITANCE 1037

#endif
