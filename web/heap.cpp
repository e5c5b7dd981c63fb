// The page's heap, in place of the C library's allocator, which would be
// an eighth of the module. The page holds a handful of blocks at a time
// (a measurement's points and its line buffer, a plot's levels, a file's
// name), so a first fit over all of them costs nothing. The blocks lie in
// address order from the heap's base, each behind a header; the last one
// grows in place, as a measurement's points do while a file is read, and
// the memory grows a WebAssembly page at a time.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

// Where the linker leaves the memory free for a heap.
extern unsigned char __heap_base;

namespace {

const uintptr_t WASM_PAGE_SIZE = 65536;

// As the C library aligns, for any type; the header keeps it.
struct alignas(16) Header {
    size_t size;  // of the block behind the header, a multiple of its alignment
    bool free;
};
const uintptr_t ALIGNMENT = alignof(Header);

uintptr_t heap_end;  // just past the last block; 0 before the first call

uintptr_t RoundUp(uintptr_t n)
{
    return (n + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
}

uintptr_t First()
{
    return RoundUp((uintptr_t)&__heap_base);
}

Header *At(uintptr_t address)
{
    return (Header *)address;
}

uintptr_t Next(const Header *block)
{
    return (uintptr_t)block + sizeof(Header) + block->size;
}

// The heap's end moved to end, the memory grown to hold it; false when
// the memory cannot grow so far.
bool MoveEnd(uintptr_t end)
{
    uintptr_t limit = __builtin_wasm_memory_size(0) * WASM_PAGE_SIZE;
    if (end > limit) {
        uintptr_t pages = (end - limit + WASM_PAGE_SIZE - 1) / WASM_PAGE_SIZE;
        if (__builtin_wasm_memory_grow(0, pages) == (size_t)-1)
            return false;
    }
    heap_end = end;
    return true;
}

// The free blocks right behind a block joined to it.
void Absorb(Header *block)
{
    while (Next(block) < heap_end && At(Next(block))->free)
        block->size += sizeof(Header) + At(Next(block))->size;
}

// Whatever a block holds beyond size, as a free block of its own.
void Trim(Header *block, uintptr_t size)
{
    if (block->size < size + sizeof(Header) + ALIGNMENT)
        return;
    Header *rest = At((uintptr_t)block + sizeof(Header) + size);
    rest->size = block->size - size - sizeof(Header);
    rest->free = true;
    block->size = size;
}

// A request's size as the blocks hold it; 0 when no memory could hold it.
uintptr_t BlockSize(size_t n)
{
    if (n > UINTPTR_MAX / 2)
        return 0;
    return n == 0 ? ALIGNMENT : RoundUp(n);
}

}  // namespace

extern "C" void *malloc(size_t n)
{
    uintptr_t size = BlockSize(n);
    if (size == 0)
        return NULL;
    if (heap_end == 0)
        heap_end = First();
    for (uintptr_t at = First(); at < heap_end; at = Next(At(at))) {
        Header *block = At(at);
        if (!block->free)
            continue;
        Absorb(block);
        if (block->size >= size) {
            Trim(block, size);
            block->free = false;
            return block + 1;
        }
    }
    Header *block = At(heap_end);
    if (size > UINTPTR_MAX - sizeof(Header) - heap_end || !MoveEnd(heap_end + sizeof(Header) + size))
        return NULL;
    block->size = size;
    block->free = false;
    return block + 1;
}

extern "C" void free(void *payload)
{
    if (payload == NULL)
        return;
    Header *block = (Header *)payload - 1;
    block->free = true;
    // The top of the heap given back, so the next block starts there.
    if (Next(block) == heap_end)
        heap_end = (uintptr_t)block;
}

extern "C" void *realloc(void *payload, size_t n)
{
    if (payload == NULL)
        return malloc(n);
    uintptr_t size = BlockSize(n);
    if (size == 0)
        return NULL;
    Header *block = (Header *)payload - 1;
    Absorb(block);
    if (block->size >= size) {
        Trim(block, size);
        return payload;
    }
    if (Next(block) == heap_end) {
        if (size > UINTPTR_MAX - sizeof(Header) - (uintptr_t)block ||
            !MoveEnd((uintptr_t)block + sizeof(Header) + size))
            return NULL;
        block->size = size;
        return payload;
    }
    void *moved = malloc(n);
    if (moved == NULL)
        return NULL;
    memcpy(moved, payload, block->size);
    free(payload);
    return moved;
}
