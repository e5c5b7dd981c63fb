// Each of num/elementary.h's functions over a fixed set of arguments, made by
// integer arithmetic alone, and one FNV-1a digest of every result's bits:
// the host, the 32-bit Windows build and the WebAssembly build must print
// the same one.
//   math_digest [EXPECTED_DIGEST]   exits 1 when the digest differs
#include "num/elementary.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

const uint64_t FNV_OFFSET = 0xCBF29CE484222325ull;
const uint64_t FNV_PRIME = 0x100000001B3ull;
// Knuth's MMIX linear congruential generator.
const uint64_t LCG_MULTIPLIER = 6364136223846793005ull;
const uint64_t LCG_INCREMENT = 1442695040888963407ull;
const int ARGUMENTS_PER_FUNCTION = 20000;
const int UNIT_BITS = 53;
const int DIGEST_DIGITS = 16;

uint64_t State = 1;

uint64_t NextRandom()
{
    State = State * LCG_MULTIPLIER + LCG_INCREMENT;
    return State;
}

// Uniform in [0, 1), exactly: 53 random bits over 2^53.
double NextUnit()
{
    const double unit_scale = 1.0 / 9007199254740992.0;
    return (double)(NextRandom() >> (64 - UNIT_BITS)) * unit_scale;
}

double Between(double low, double high)
{
    return low + (high - low) * NextUnit();
}

// Any positive finite double, subnormals included: a random bit pattern
// with the sign cleared and the top exponent avoided.
double PositiveDouble()
{
    const uint64_t largest_finite = 0x7FEFFFFFFFFFFFFFull;
    uint64_t bits = (NextRandom() >> 1) % largest_finite + 1;
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

uint64_t Mix(uint64_t digest, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    for (int byte = 0; byte < 8; ++byte)
        digest = (digest ^ ((bits >> (8 * byte)) & 0xFF)) * FNV_PRIME;
    return digest;
}

uint64_t DigestAll()
{
    uint64_t digest = FNV_OFFSET;
    // One argument a statement: the order in which a call's arguments are
    // evaluated differs between compilers.
    for (int i = 0; i < ARGUMENTS_PER_FUNCTION; ++i) {
        digest = Mix(digest, Log10(PositiveDouble()));
        digest = Mix(digest, Log10(Between(0.5, 2)));
        digest = Mix(digest, Exp10(Between(-330, 330)));
        double base = Between(1, 200);
        double exponent = Between(-5, 5);
        digest = Mix(digest, Pow(base, exponent));
        base = PositiveDouble();
        exponent = Between(-2, 2);
        digest = Mix(digest, Pow(base, exponent));
        double degrees = Between(-1e6, 1e6);
        digest = Mix(digest, SinDegrees(degrees));
        digest = Mix(digest, CosDegrees(degrees));
        // Whole multiples of 15 degrees, and now and then a huge angle.
        double multiple = (double)(int)(NextRandom() >> 40) * 15 - 1e6;
        digest = Mix(digest, SinDegrees(multiple));
        digest = Mix(digest, CosDegrees(i % 64 == 0 ? PositiveDouble() : multiple));
    }
    return digest;
}

}  // namespace

int main(int argc, char **argv)
{
    char text[DIGEST_DIGITS + 1];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)DigestAll());
    printf("%s\n", text);
    if (argc > 1 && strcmp(argv[1], text) != 0) {
        fprintf(stderr, "math_digest: digest %s, expected %s\n", text, argv[1]);
        return 1;
    }
    return 0;
}
