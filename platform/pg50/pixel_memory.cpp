/*
 * Maps private zero-filled pages for pixel buffers and unmaps them, with one process-wide limit
 * that can make requests fail.
 */
#include "pg50/pixel_memory.h"

#include <sys/mman.h>

#include <atomic>
#include <new>

namespace PG50::detail {

namespace {
std::atomic<size_t> g_pagesLimit{0};
}  // namespace

void SetPixelPagesLimit(size_t bytes) {
    g_pagesLimit = bytes;
}

void* AllocatePixelPages(size_t bytes) {
    const size_t limit = g_pagesLimit;
    if (limit != 0 && bytes > limit) throw std::bad_alloc();
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return pages;
}

void FreePixelPages(void* pages, size_t bytes) {
    // munmap releases the range it is given, so bytes must match the size allocated.
    if (pages) munmap(pages, bytes);
}

}  // namespace PG50::detail
