#include "pg50/pixel_memory.h"

#include <sys/mman.h>

#include <new>

namespace PG50::detail {

void* AllocatePixelPages(size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return pages;
}

void FreePixelPages(void* pages, size_t bytes) {
    if (pages) munmap(pages, bytes);
}

}  // namespace PG50::detail
