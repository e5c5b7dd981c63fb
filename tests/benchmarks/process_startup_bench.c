/* The CPU time of one whole process, from exec to exit, of a command
   against a bare C program built by the same compiler. The two run in
   alternate pairs, so a machine that speeds up or slows down weighs on
   both alike; each side's median is taken, and their ratio printed.
     process_startup_bench PAIRS BARE_PROGRAM COMMAND [ARGUMENT...] */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

enum { MAX_PAIRS = 1000 };
static const double MICROSECONDS_PER_SECOND = 1e6;

static double Microseconds(struct timeval t)
{
    return (double)t.tv_sec * MICROSECONDS_PER_SECOND + (double)t.tv_usec;
}

/* User and system time of one run with its output discarded, in
   microseconds; negative when it could not run or did not succeed. The
   kernel sums a child's time from its scheduler clock, so even a run of a
   fraction of a millisecond is measured, not sampled. */
static double RunOnce(char *const argv[])
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        int discard = open("/dev/null", O_WRONLY);
        if (discard >= 0)
            dup2(discard, STDOUT_FILENO);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime);
}

static int Ascending(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double Median(double *values, int count)
{
    qsort(values, (size_t)count, sizeof *values, Ascending);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fputs("usage: process_startup_bench PAIRS BARE_PROGRAM COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    int pairs = atoi(argv[1]);
    if (pairs < 1 || pairs > MAX_PAIRS) {
        fprintf(stderr, "process_startup_bench: PAIRS must be 1 to %d\n", MAX_PAIRS);
        return 2;
    }
    char *bare[] = {argv[2], NULL};
    char **command = argv + 3;
    static double command_times[MAX_PAIRS], bare_times[MAX_PAIRS];
    /* One run of each first, so both start with their files in the cache. */
    if (RunOnce(command) < 0 || RunOnce(bare) < 0) {
        fprintf(stderr, "process_startup_bench: %s or %s did not run\n", command[0], bare[0]);
        return 1;
    }
    for (int i = 0; i < pairs; ++i) {
        command_times[i] = RunOnce(command);
        bare_times[i] = RunOnce(bare);
        if (command_times[i] < 0 || bare_times[i] < 0) {
            fputs("process_startup_bench: a run failed\n", stderr);
            return 1;
        }
    }
    double c = Median(command_times, pairs), b = Median(bare_times, pairs);
    const char *name = strrchr(command[0], '/') ? strrchr(command[0], '/') + 1 : command[0];
    printf("start-up, whole process, CPU time, median of %d pairs: %s", pairs, name);
    for (char **a = command + 1; *a; ++a)
        printf(" %s", *a);
    printf(" %.0f us, bare C program %.0f us, ratio %.2f\n", c, b, c / b);
    return 0;
}
