// The program's heap: real blocks from the C library, but only as much room as
// the original 64 KB data area left, so a program can really run out.
// Every block is chained, so a reset can give back whatever is still held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/core_state.h"
#include "zot/console.h"

namespace zot::pc {

namespace {

struct alignas(std::max_align_t) block_head {
    block_head* prev;
    block_head* next;
    std::size_t size;
};

block_head* blocks = nullptr;
std::size_t held = 0;
std::size_t room = heap_default_room;
unsigned long generation = 0;

void unlink(block_head* b) {
    if (b->prev) b->prev->next = b->next;
    else blocks = b->next;
    if (b->next) b->next->prev = b->prev;
}

// The largest block asked for that, with its record, still makes an object
// the C library can hand out (none is larger than PTRDIFF_MAX): past it the
// sum would wrap round to a small block, whatever the room.
constexpr std::size_t largest_block = static_cast<std::size_t>(PTRDIFF_MAX) - sizeof(block_head);

}  // namespace

void* malloc(std::size_t size) {
    if (size > largest_block || size > room || held > room - size) return nullptr;
    auto* b = static_cast<block_head*>(std::malloc(sizeof(block_head) + size));
    if (!b) return nullptr;
    b->prev = nullptr;
    b->next = blocks;
    b->size = size;
    if (blocks) blocks->prev = b;
    blocks = b;
    held += size;
    return b + 1;
}

void free(void* block) {
    if (!block) return;
    auto* b = static_cast<block_head*>(block) - 1;
    unlink(b);
    held -= b->size;
    std::free(b);
}

unsigned long heap_generation() { return generation; }
void set_heap_room(std::size_t bytes) { detail::heap_set_room(bytes); }

namespace detail {

void heap_reset(std::size_t new_room) {
    while (blocks) {
        block_head* b = blocks;
        unlink(b);
        std::free(b);
    }
    held = 0;
    room = new_room;
    ++generation;
}

std::size_t heap_held() { return held; }
void heap_set_room(std::size_t new_room) { room = new_room; }

}  // namespace detail

}  // namespace zot::pc
