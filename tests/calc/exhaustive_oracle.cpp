// Every decimal entry of up to nine characters (digits with at most one
// full stop) whose integer part is at most 54, through the program's core
// and through an independent chain that shares no code with it: the C
// library's correctly rounded strtod, w rounded to float, the two formulas
// in the stated order, the C library's %.16e for the 17 digits and a
// half-up cut written here. Every text must agree byte for byte.
//   exhaustive_oracle [THREADS]
#include "calc/diplexer.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const int MAX_LENGTH = 9;
const int HIGHEST_INTEGER_PART = 54;
const double LOWEST = 0.0900000035762786865234375;
const double HIGHEST = 54.0;
const double TWO_PI_AS_WRITTEN = 6.28299999237060546875;
const int REPORTED_DIFFERENCES = 10;
// Fractions of more digits than this are shared out by their leading
// digits, so that every thread has work to the end.
const int BLOCK_DIGITS = 5;

// One run of texts: the integer part (zero-padded to integer_digits, or
// none), a full stop or not, then the fraction: its leading digits fixed
// to prefix, and every value of the fraction_digits after them.
struct Block {
    int integer_digits;
    int integer;
    bool point;
    int prefix_digits;
    int prefix;
    int fraction_digits;
};

void AddFractions(std::vector<Block> *blocks, int before, int integer, int after)
{
    int prefix_digits = after > BLOCK_DIGITS ? after - BLOCK_DIGITS : 0;
    int prefixes = 1;
    for (int k = 0; k < prefix_digits; ++k)
        prefixes *= 10;
    for (int p = 0; p < prefixes; ++p)
        blocks->push_back({before, integer, true, prefix_digits, p, after - prefix_digits});
}

std::vector<Block> Blocks()
{
    std::vector<Block> blocks;
    for (int length = 1; length <= MAX_LENGTH; ++length) {
        // Without a full stop: digits only.
        for (int i = 0; i <= HIGHEST_INTEGER_PART && (length > 1 || i < 10); ++i)
            blocks.push_back({length, i, false, 0, 0, 0});
        for (int before = 0; before < length; ++before) {
            int after = length - 1 - before;
            int top = before == 0 ? 0 : before == 1 ? 9 : HIGHEST_INTEGER_PART;
            for (int i = 0; i <= top; ++i)
                AddFractions(&blocks, before, i, after);
        }
    }
    return blocks;
}

// The 17 digits of %.16e, cut after the given decimals and rounded half up.
void CutHalfUp(double value, int decimals, const char *unit, char *out)
{
    char e[40];
    snprintf(e, sizeof e, "%.16e", value);
    char digits[17];
    digits[0] = e[0];
    memcpy(digits + 1, e + 2, 16);
    int exponent = atoi(e + 19);
    // Digit k of the 17 stands for 10^(exponent - k); keep down to 10^-decimals.
    int kept = exponent + 1 + decimals;  // how many of the 17 are kept
    char fixed[64];
    int places = exponent >= 0 ? exponent + 1 + decimals : 1 + decimals;
    for (int p = 0; p < places; ++p) {
        int k = exponent >= 0 ? p : p + exponent;  // index into the 17 digits
        fixed[p] = k >= 0 && k < 17 ? digits[k] : '0';
    }
    int next_index = exponent >= 0 ? places : places + exponent;
    bool up = kept >= 0 && next_index >= 0 && next_index < 17 && digits[next_index] >= '5';
    int carry = up;
    for (int p = places - 1; p >= 0 && carry; --p) {
        if (fixed[p] == '9') {
            fixed[p] = '0';
        } else {
            fixed[p]++;
            carry = 0;
        }
    }
    int n = 0;
    if (carry)
        out[n++] = '1';
    int integer_places = places - decimals;
    for (int p = 0; p < places; ++p) {
        if (p == integer_places)
            out[n++] = '.';
        out[n++] = fixed[p];
    }
    strcpy(out + n, unit);
}

bool ReferenceTexts(const char *text, char *inductance, char *capacitance)
{
    double f = strtod(text, NULL);
    if (!(f >= LOWEST && f <= HIGHEST))
        return false;
    float w = (float)(f * TWO_PI_AS_WRITTEN);
    CutHalfUp(50.0 / (double)w, 2, " uH", inductance);
    CutHalfUp((1.0 / ((double)w * 50.0)) * 1000000.0, 1, " pF", capacitance);
    return true;
}

struct Tally {
    long texts = 0;
    long accepted = 0;
    long differences = 0;
};

void Compare(const char *text, Tally *tally)
{
    char mine_l[VALUE_TEXT_CAPACITY], mine_c[VALUE_TEXT_CAPACITY], ref_l[64], ref_c[64];
    double f = ParseFrequencyText(text);
    bool mine = IsFrequencyAccepted(f);
    bool reference = ReferenceTexts(text, ref_l, ref_c);
    tally->texts++;
    bool same = mine == reference;
    if (same && mine) {
        tally->accepted++;
        FormatDiplexerValues(f, mine_l, mine_c);
        same = strcmp(mine_l, ref_l) == 0 && strcmp(mine_c, ref_c) == 0;
    }
    if (!same && tally->differences++ < REPORTED_DIFFERENCES) {
        printf("differ: \"%s\": program %s %s, reference %s %s\n", text, mine ? mine_l : "refused",
               mine ? mine_c : "", reference ? ref_l : "refused", reference ? ref_c : "");
    }
}

void RunBlock(const Block &b, Tally *tally)
{
    char text[MAX_LENGTH + 1];
    int n;
    for (int k = b.integer_digits - 1, v = b.integer; k >= 0; --k, v /= 10)
        text[k] = (char)('0' + v % 10);
    n = b.integer_digits;
    if (b.point)
        text[n++] = '.';
    for (int k = b.prefix_digits - 1, v = b.prefix; k >= 0; --k, v /= 10)
        text[n + k] = (char)('0' + v % 10);
    n += b.prefix_digits;
    int start = n;
    n += b.fraction_digits;
    text[n] = '\0';
    memset(text + start, '0', (size_t)b.fraction_digits);
    for (;;) {
        Compare(text, tally);
        int k = n - 1;
        while (k >= start && text[k] == '9')
            text[k--] = '0';
        if (k < start)
            break;
        text[k]++;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    unsigned threads = argc > 1 ? (unsigned)atoi(argv[1]) : std::thread::hardware_concurrency();
    if (threads == 0)
        threads = 2;
    std::vector<Block> blocks = Blocks();
    std::atomic<size_t> next(0);
    std::vector<Tally> tallies(threads);
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (size_t i; (i = next++) < blocks.size();)
                RunBlock(blocks[i], &tallies[t]);
        });
    }
    for (std::thread &th : pool)
        th.join();
    clock_gettime(CLOCK_MONOTONIC, &t1);
    Tally total;
    for (const Tally &t : tallies) {
        total.texts += t.texts;
        total.accepted += t.accepted;
        total.differences += t.differences;
    }
    double seconds = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    printf("exhaustive: %ld texts of up to %d characters, %ld in the band, %ld differences, %.1f s on %u threads\n",
           total.texts, MAX_LENGTH, total.accepted, total.differences, seconds, threads);
    return total.differences == 0 && total.accepted > 0 ? 0 : 1;
}
