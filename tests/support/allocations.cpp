#include <cstdlib>
#include <new>

#include "tests/support/support.h"

namespace {

thread_local quar::test::Allocations s_total;

}  // namespace

// The sanitizers replace every form, so we must too wherever ours would otherwise be paired with theirs.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++s_total.count;
  s_total.bytes += size;
  return std::malloc(size);
}
void* operator new(std::size_t size) {
  if (void* const memory = operator new(size, std::nothrow)) return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t size) noexcept {
  s_total.freed += size;
  std::free(memory);
}

quar::test::Allocations quar::test::AllocationsOf(const std::function<void()>& work) {
  const Allocations before = s_total;
  work();
  return {s_total.count - before.count, s_total.bytes - before.bytes, s_total.freed - before.freed};
}
