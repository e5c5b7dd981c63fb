// The floor the Touchstone writer is measured against: the same .s2p bytes
// as `vantrel-parts --sweep START:STOP:POINTS --s2p FILE MHZ`, with the
// network's S at every point worked out by the project's own code (so
// the very same doubles) and written with Debian's fmt (Dragonbox's
// shortest digits, its two-digits-at-a-time writer) through 1 MiB writes.
// The comment and option lines are taken as they are from the command's
// own file, which the bench then compares with this one byte for byte.
// It times the parts, the network and the writing, and prints that time
// in seconds, on the clock and in processor time (user and system).
//   s2p_writer_floor MHZ START_MHZ STOP_MHZ POINTS COMMANDS.s2p OUT.s2p
#include "design/parts.h"
#include "session/circuits.h"
#include "circuit/circuit.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const size_t WRITE_SIZE = 1 << 20;
// Room for one number's text, and for a record of nine.
const size_t NUMBER_ROOM = 32;
const size_t RECORD_ROOM = 9 * (NUMBER_ROOM + 1);
// The notation JavaScript chooses (and the command writes): plain from a
// decimal point 5 places before the first digit to 21 after it.
const int PLAIN_POINT_MIN = -5;
const int PLAIN_POINT_MAX = 21;

// The command's lines before its first record.
bool ReadHeader(const char *path, std::string *header)
{
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return false;
    char line[1024];
    while (fgets(line, sizeof line, file) != NULL && (line[0] == '!' || line[0] == '#'))
        header->append(line);
    fclose(file);
    return !header->empty();
}

// Dragonbox's digits laid out as JavaScript lays out a number.
char *WriteShortest(char *out, double value)
{
    if (value == 0) {
        *out++ = '0';
        return out;
    }
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    fmt::detail::dragonbox::decimal_fp<double> decimal = fmt::detail::dragonbox::to_decimal(value);
    int count = fmt::detail::count_digits(decimal.significand);
    int point = decimal.exponent + count;
    if (PLAIN_POINT_MIN <= point && point <= PLAIN_POINT_MAX) {
        if (point <= 0) {
            memcpy(out, "0.000000", (size_t)(2 - point));
            out += 2 - point;
            return fmt::detail::format_decimal(out, decimal.significand, count).end;
        }
        if (point >= count) {
            out = fmt::detail::format_decimal(out, decimal.significand, count).end;
            memset(out, '0', (size_t)(point - count));
            return out + (point - count);
        }
        // The digits one place on, the leading ones moved back over the point.
        char *end = fmt::detail::format_decimal(out + 1, decimal.significand, count).end;
        memmove(out, out + 1, (size_t)point);
        out[point] = '.';
        return end;
    }
    char *end = fmt::detail::format_decimal(out + 1, decimal.significand, count).end;
    out[0] = out[1];
    if (count > 1)
        out[1] = '.';
    else
        end = out + 1;
    int exponent = point - 1;
    *end++ = 'e';
    *end++ = exponent < 0 ? '-' : '+';
    return fmt::detail::format_decimal(end, (unsigned)(exponent < 0 ? -exponent : exponent),
                                       fmt::detail::count_digits((unsigned)(exponent < 0 ? -exponent : exponent)))
        .end;
}

struct Output {
    int descriptor;
    std::vector<char> buffer;
    size_t used;
    bool failed;
};

void Flush(Output *output)
{
    if (output->used != 0 && write(output->descriptor, output->buffer.data(), output->used) != (ssize_t)output->used)
        output->failed = true;
    output->used = 0;
}

void Append(Output *output, const char *text, size_t length)
{
    if (output->used + length > WRITE_SIZE)
        Flush(output);
    memcpy(output->buffer.data() + output->used, text, length);
    output->used += length;
}

// The diplexer of mhz as built, with the command's default resistors
// and lossless coils, over the sweep, and the file written.
bool WriteOutput(const char *path, const std::string *header, double mhz, const Sweep *sweep)
{
    static PartsReport report;
    ChooseParts(mhz, &report);
    DiplexerCircuit built;
    if (!report.has_as_built || !AsBuiltCircuit(&report, DEFAULT_RESISTOR_OHMS, LOSSLESS_COIL_Q, &built))
        return false;
    Output output = {open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666), std::vector<char>(WRITE_SIZE), 0, false};
    if (output.descriptor < 0)
        return false;
    Append(&output, header->data(), header->size());
    for (int k = 0; k < sweep->points; ++k) {
        double hz = SweepFrequency(sweep, k);
        Matrix2 s = CircuitS(&built, hz);
        const double numbers[] = {hz, s.m[0][0].re, s.m[0][0].im, s.m[1][0].re, s.m[1][0].im,
                                  s.m[0][1].re, s.m[0][1].im, s.m[1][1].re, s.m[1][1].im};
        if (output.used + RECORD_ROOM > WRITE_SIZE)
            Flush(&output);
        char *start = output.buffer.data() + output.used, *p = start;
        for (size_t i = 0; i < sizeof numbers / sizeof numbers[0]; ++i) {
            if (i > 0)
                *p++ = ' ';
            p = WriteShortest(p, numbers[i]);
        }
        *p++ = '\n';
        output.used += (size_t)(p - start);
    }
    Flush(&output);
    return close(output.descriptor) == 0 && !output.failed;
}

double Seconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        fputs("usage: s2p_writer_floor MHZ START_MHZ STOP_MHZ POINTS COMMANDS.s2p OUT.s2p\n", stderr);
        return 2;
    }
    std::string header;
    if (!ReadHeader(argv[5], &header)) {
        fprintf(stderr, "s2p_writer_floor: cannot read %s\n", argv[5]);
        return 1;
    }
    Sweep sweep = LinearSweep(strtod(argv[2], NULL) * HZ_PER_MHZ, strtod(argv[3], NULL) * HZ_PER_MHZ, atoi(argv[4]));
    double start = Seconds(CLOCK_MONOTONIC), start_cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    bool written = WriteOutput(argv[6], &header, strtod(argv[1], NULL), &sweep);
    double elapsed = Seconds(CLOCK_MONOTONIC) - start, elapsed_cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - start_cpu;
    if (!written) {
        fprintf(stderr, "s2p_writer_floor: cannot write %s\n", argv[6]);
        return 1;
    }
    printf("%.6f %.6f\n", elapsed, elapsed_cpu);
    return 0;
}
