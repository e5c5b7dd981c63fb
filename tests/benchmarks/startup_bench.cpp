// Time from process start to a program's window showing its first text:
// vantrel.exe (its capacitance field) against the minimal dialog program.
//   startup_bench [RUNS]
#include <windows.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

const int IDC_CAPACITANCE_FIELD = 1037;
const int IDC_MINIMAL_READY = 100;
const DWORD GIVE_UP_MS = 20000;

struct Search {
    DWORD pid;
    int field;
    bool ready;
};

BOOL CALLBACK FindReadyWindow(HWND window, LPARAM lParam)
{
    Search *s = (Search *)lParam;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != s->pid || !IsWindowVisible(window))
        return TRUE;
    char text[32] = "";
    DWORD_PTR ignored;
    SendMessageTimeoutA(GetDlgItem(window, s->field), WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 1000,
                        &ignored);
    s->ready = text[0] != '\0';
    return !s->ready;
}

// Milliseconds until the window shows its text, or a negative on failure.
double TimeOneStart(const std::string &exe, int field)
{
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::string command = "\"" + exe + "\"";
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return -1;
    Search s = {process.dwProcessId, field, false};
    double elapsed = 0;
    while (!s.ready && elapsed < GIVE_UP_MS) {
        EnumWindows(FindReadyWindow, (LPARAM)&s);
        QueryPerformanceCounter(&now);
        elapsed = (double)(now.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
        if (!s.ready)
            Sleep(0);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return s.ready ? elapsed : -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Beside(const char *name, int up)
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, sizeof path);
    std::string dir(path);
    for (int i = 0; i <= up; ++i)
        dir = dir.substr(0, dir.find_last_of('\\'));
    return dir + "\\" + name;
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 15;
    std::string vantrel = Beside("vantrel.exe", 1);
    std::string minimal = Beside("minimal_dialog.exe", 0);
    std::vector<double> program_times, minimal_times;
    // Alternate the two, so a busy moment of the machine costs both alike.
    for (int i = 0; i < runs; ++i) {
        program_times.push_back(TimeOneStart(vantrel, IDC_CAPACITANCE_FIELD));
        minimal_times.push_back(TimeOneStart(minimal, IDC_MINIMAL_READY));
        if (program_times.back() < 0 || minimal_times.back() < 0) {
            printf("startup: a program did not show its window\n");
            return 1;
        }
    }
    double p = Median(program_times), m = Median(minimal_times);
    printf("start-up to first values, median of %d: vantrel %.1f ms, minimal dialog %.1f ms, ratio %.3f\n", runs, p,
           m, p / m);
    return 0;
}
