// num/random.h's first outputs for three seeds, held to the bits that
// xoshiro256** seeded by splitmix64, the 53-bit uniform and the polar
// normal give when worked out apart (in Python's integers, with the
// logarithm as exact decimals rounded once): a plain program, not a
// GoogleTest one, so the host, the 32-bit build under Wine and the page's
// build in Node all run it and must all pass.
//   random_test    exits 1, naming the first value that differs
#include "num/random.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

const int BITS_CHECKED = 4;
const int UNIFORMS_CHECKED = 3;
const int NORMALS_CHECKED = 3;

struct SeedCase {
    uint64_t seed;
    uint64_t bits[BITS_CHECKED];
    uint64_t uniforms[UNIFORMS_CHECKED];  // the doubles' bits
    uint64_t normals[NORMALS_CHECKED];
};

// Each stream in turn: four draws of bits, then three uniforms, then three
// normals.
const SeedCase CASES[] = {
    {0,
     {0x99EC5F36CB75F2B4ull, 0xBF6E1F784956452Aull, 0x1A5F849D4933E6E0ull, 0x6AA594F1262D2D2Cull},
     {0x3FE774B5A943F085ull, 0x3FEFFDF06EBB3D79ull, 0x3FDB05837BB4BD52ull},    // 0.7329967790569901, 0.9997484362337864, 0.42221152382531557
     {0x3FBD9E03088CBDCBull, 0x400150BAA232F6AEull, 0xBFF0BE7613E26738ull}},   // 0.11569231947645801, 2.1644184753229956, -1.0464993263944518
    {1,
     {0xB3F2AF6D0FC710C5ull, 0x853B559647364CEAull, 0x92F89756082A4514ull, 0x642E1C7BC266A3A7ull},
     {0x3FE64F491C534466ull, 0x3FC260918937FED0ull, 0x3FB23004EF8DF510ull},    // 0.6971784165599615, 0.1435720367444362, 0.07104521606921232
     {0xBFD40ED5A05A1452ull, 0x3FB68E74FCB565E1ull, 0x3FFAA11531F7F129ull}},   // -0.31340542468416743, 0.08811122102397163, 1.6643268539329006
    {20240611,
     {0x38A5A8BD217CDBA8ull, 0x46E131B551146970ull, 0xFEFC73ED31D5155Cull, 0xF7ABE5CEDA0F33B6ull},
     {0x3FE3F08DE4513FACull, 0x3FC2DB8D9CC32620ull, 0x3FE422648AF547EBull},    // 0.6231145343135629, 0.1473252311173363, 0.6291983331705046
     {0xBFF27B5E4E8813EDull, 0x3FE5BB1F53058301ull, 0xBFF02EC4ACFFA370ull}},   // -1.1551192348135786, 0.6790920850290548, -1.0114180333859757
};

// Further along seed 1's stream: the draw after a million, and an FNV-1a
// digest of the bits of its first 10,000 normals, so that the logarithm
// and the square root agree at every point the polar method takes.
const int LONG_RUN_DRAWS = 1000000;
const uint64_t AFTER_LONG_RUN = 0x7522A28CBAB40E9Dull;
const int DIGESTED_NORMALS = 10000;
const uint64_t NORMALS_DIGEST = 0xC5144A3F7B63E884ull;
const uint64_t FNV_OFFSET = 0xCBF29CE484222325ull;
const uint64_t FNV_PRIME = 0x100000001B3ull;

uint64_t BitsOf(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

int failures = 0;

void Expect(const char *what, uint64_t seed, int index, uint64_t got, uint64_t expected)
{
    if (got == expected)
        return;
    fprintf(stderr, "random_test: seed %llu, %s %d: %016llx, expected %016llx\n", (unsigned long long)seed, what,
            index, (unsigned long long)got, (unsigned long long)expected);
    ++failures;
}

void CheckFirstOutputs(const SeedCase *c)
{
    RandomStream stream = SeedRandom(c->seed);
    for (int i = 0; i < BITS_CHECKED; ++i)
        Expect("bits", c->seed, i, NextRandomBits(&stream), c->bits[i]);
    for (int i = 0; i < UNIFORMS_CHECKED; ++i)
        Expect("uniform", c->seed, i, BitsOf(NextUniform(&stream)), c->uniforms[i]);
    for (int i = 0; i < NORMALS_CHECKED; ++i)
        Expect("normal", c->seed, i, BitsOf(NextNormal(&stream)), c->normals[i]);
}

void CheckLongRun()
{
    RandomStream stream = SeedRandom(1);
    for (int i = 0; i < LONG_RUN_DRAWS; ++i)
        NextRandomBits(&stream);
    Expect("bits after a million", 1, LONG_RUN_DRAWS, NextRandomBits(&stream), AFTER_LONG_RUN);
    stream = SeedRandom(1);
    uint64_t digest = FNV_OFFSET;
    for (int i = 0; i < DIGESTED_NORMALS; ++i) {
        uint64_t bits = BitsOf(NextNormal(&stream));
        for (int byte = 0; byte < 8; ++byte)
            digest = (digest ^ ((bits >> (8 * byte)) & 0xFF)) * FNV_PRIME;
    }
    Expect("digest of normals", 1, DIGESTED_NORMALS, digest, NORMALS_DIGEST);
}

}  // namespace

int main()
{
    for (const SeedCase &c : CASES)
        CheckFirstOutputs(&c);
    CheckLongRun();
    if (failures > 0)
        return 1;
    printf("random_test: every value as expected\n");
    return 0;
}
