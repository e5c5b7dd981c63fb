// The process entry point. It does what the C runtime's start-up would do
// for WinMain and nothing more, which keeps the exe small: the program has
// no static constructors, threads or runtime state to set up.
#include "app.h"

// The command line as WinMain receives it: without the program's name
// (quoted or not) and the blanks after it.
static LPSTR CommandLineArguments()
{
    LPSTR p = GetCommandLineA();
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p == '"')
            ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Windows calls this with a stack aligned only to four bytes.
extern "C" __attribute__((force_align_arg_pointer)) void VantrelStartup()
{
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess((UINT)WinMain(GetModuleHandleA(NULL), NULL, CommandLineArguments(), show));
}
