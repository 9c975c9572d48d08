// Replaces the global allocation functions of this test program. All of them
// go through malloc and free, so they pair with one another (also under the
// address sanitizer); only the nothrow forms can be told to fail.
#include "alloc_failure.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t failing_size = 0;  // 0: none

void* allocate(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void* allocate_or_throw(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocate_nothrow(std::size_t size) {
    if (failing_size != 0 && size == failing_size) {
        failing_size = 0;
        return nullptr;
    }
    return allocate(size);
}

}  // namespace

namespace render_test {
void fail_nothrow_allocation_of(std::size_t size) { failing_size = size; }
}  // namespace render_test

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
