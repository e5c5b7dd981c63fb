// The page's heap under a seeded run of mallocs, reallocs and frees of
// every size the page asks for, each block filled with its own bytes and
// all of them checked after every step: no two blocks overlap, a realloc
// keeps what the block held, every block is aligned for any type, the
// last block grows where it is, and the same run again needs no more
// memory. Run under Node's WASI: exits 0 when all holds.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int SLOTS = 64;
const int STEPS = 20000;
const size_t LARGEST = 300000;  // a measurement's points grow past this
const uintptr_t ALIGNMENT = 16;

struct Slot {
    unsigned char *bytes;
    size_t size;
    unsigned char fill;
};

Slot slots[SLOTS];
uint64_t state = 0x9e3779b97f4a7c15u;
int failures;

uint64_t Random()
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Sizes spread over every scale, 0 included.
size_t RandomSize()
{
    size_t scale = (size_t)1 << (Random() % 19);
    return (size_t)(Random() % scale) % (LARGEST + 1);
}

void Fail(const char *what, int step)
{
    if (failures++ < 10)
        printf("step %d: %s\n", step, what);
}

void Fill(Slot *slot, size_t from)
{
    for (size_t i = from; i < slot->size; ++i)
        slot->bytes[i] = (unsigned char)(slot->fill + i * 7);
}

bool Intact(const Slot *slot, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (slot->bytes[i] != (unsigned char)(slot->fill + i * 7))
            return false;
    }
    return true;
}

void Check(int step)
{
    for (const Slot &slot : slots) {
        if (slot.bytes != NULL && !Intact(&slot, slot.size))
            Fail("a block's bytes changed", step);
    }
}

void Step(int step)
{
    Slot *slot = &slots[Random() % SLOTS];
    size_t size = RandomSize();
    if (slot->bytes == NULL) {
        slot->bytes = (unsigned char *)malloc(size);
        slot->size = size;
        slot->fill = (unsigned char)Random();
        if (slot->bytes == NULL)
            Fail("malloc gave nothing", step);
        else
            Fill(slot, 0);
    } else if (Random() % 3 == 0) {
        free(slot->bytes);
        slot->bytes = NULL;
    } else {
        unsigned char *grown = (unsigned char *)realloc(slot->bytes, size);
        if (grown == NULL) {
            Fail("realloc gave nothing", step);
            return;
        }
        slot->bytes = grown;
        if (!Intact(slot, size < slot->size ? size : slot->size))
            Fail("realloc lost the block's bytes", step);
        size_t kept = slot->size;
        slot->size = size;
        Fill(slot, size < kept ? size : kept);
    }
    if (slot->bytes != NULL && (uintptr_t)slot->bytes % ALIGNMENT != 0)
        Fail("a block is not aligned", step);
}

void FreeAll()
{
    for (Slot &slot : slots) {
        free(slot.bytes);
        slot.bytes = NULL;
    }
}

void Run()
{
    state = 0x9e3779b97f4a7c15u;
    for (int step = 0; step < STEPS; ++step) {
        Step(step);
        if (step % 16 == 0)
            Check(step);
    }
    Check(STEPS);
    FreeAll();
}

// As a measurement's points grow while the file is read: nothing after
// them, so they never move.
void GrowsInPlace()
{
    unsigned char *points = (unsigned char *)malloc(64);
    for (size_t size = 128; size <= ((size_t)1 << 24); size *= 2) {
        unsigned char *grown = (unsigned char *)realloc(points, size);
        if (grown != points)
            Fail("the last block moved as it grew", (int)size);
        points = grown;
    }
    free(points);
}

// Kept where the compiler must store them, so it cannot take an
// allocation it sees unused for one that succeeded.
void *volatile given;

void RefusesTooMuch()
{
    void *kept = malloc(100);
    const size_t sizes[] = {SIZE_MAX, SIZE_MAX / 2 + 1};
    for (size_t size : sizes) {
        given = malloc(size);
        if (given != NULL)
            Fail("malloc gave a block larger than memory", 0);
        given = realloc(kept, size);
        if (given != NULL)
            Fail("realloc gave a block larger than memory", 0);
    }
    free(kept);
}

}  // namespace

int main()
{
    Run();
    size_t pages = __builtin_wasm_memory_size(0);
    Run();
    if (__builtin_wasm_memory_size(0) != pages)
        Fail("the same run again took more memory", STEPS);
    GrowsInPlace();
    RefusesTooMuch();
    printf("heap: %d steps twice, %zu pages of memory, %d failures\n", STEPS, pages, failures);
    return failures == 0 ? 0 : 1;
}
