// Counts the allocations of a test program: its own global operator new
// and delete, counting while Counting is set, so that a test can show that
// a step or a frame allocates nothing. Include it in one source file of a
// program only (the operators are defined here, not inline).
#pragma once

#include <cstdlib>
#include <new>

inline long Allocations = 0;
inline bool Counting = false;

void *operator new(size_t n) {
  if (Counting) Allocations++;
  if (void *p = malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The library's temporary buffers (stable_sort) take the nothrow form: it
// must come from the same malloc that the deletes below free into.
void *operator new(size_t n, const std::nothrow_t &) noexcept {
  if (Counting) Allocations++;
  return malloc(n ? n : 1);
}
// Not inlined: where GCC sees free() behind a delete of a new it warns of
// a mismatch that is none.
__attribute__((noinline)) void operator delete(void *p) noexcept { free(p); }
__attribute__((noinline)) void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
