// Memory for texture pixels. A picture-sized buffer gets pages of its own
// rather than a share of the heap: whichever thread decoded it, freeing it
// hands the pages straight back, so no thread's heap keeps the largest set of
// pictures it ever held resident. Small buffers come from the heap as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace PG50 {

namespace detail {
// Throws std::bad_alloc when the pages cannot be had.
void* AllocatePixelPages(size_t bytes);
void FreePixelPages(void* pages, size_t bytes);
// Tests: while set, a request for pages larger than this many bytes fails as
// one the system refuses does; 0 (the default) lets every request through.
void SetPixelPagesLimit(size_t bytes);
}  // namespace detail

template <typename T>
struct TPixelAllocator {
    using value_type = T;
    static constexpr size_t kOwnPagesFrom = 256 * 1024;  // bytes

    TPixelAllocator() = default;
    template <typename U>
    TPixelAllocator(const TPixelAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n * sizeof(T) < kOwnPagesFrom) return std::allocator<T>().allocate(n);
        return static_cast<T*>(detail::AllocatePixelPages(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) < kOwnPagesFrom) return std::allocator<T>().deallocate(p, n);
        detail::FreePixelPages(p, n * sizeof(T));
    }
    template <typename U>
    bool operator==(const TPixelAllocator<U>&) const { return true; }
};

// 32-bit pixels, 0xAARRGGBB.
typedef std::vector<uint32_t, TPixelAllocator<uint32_t>> TPixels;

}  // namespace PG50
