// The replaced global operator new of this test program: it counts per thread and hands out the
// C library's memory, so every other operator new/delete form (which the library forwards here or
// to free) still pairs with it.
#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t allocationCountOfThread = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++allocationCountOfThread;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qv::test {

std::size_t allocationsOfThisThread() { return allocationCountOfThread; }

}  // namespace qv::test
