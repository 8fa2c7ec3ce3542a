// Counts the heap allocations made through operator new (our code; the
// drivers are C) so that a benchmark can show what a frame allocates.
// Include it in one source file of a benchmark program only: it replaces the
// global operators.
#ifndef KEST_BENCH_ALLOCATIONCOUNT_H
#define KEST_BENCH_ALLOCATIONCOUNT_H

#include <atomic>
#include <cstdlib>
#include <new>

namespace kest_bench {

inline std::atomic<long>& Allocations()
{
    static std::atomic<long> count(0);
    return count;
}

} // namespace kest_bench

#pragma GCC diagnostic push
// The replacements below pair malloc and free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    ++kest_bench::Allocations();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow and array forms too: a library (Mesa's LLVM) that takes its
// memory through one of them frees it through the plain delete above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++kest_bench::Allocations();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

#endif
