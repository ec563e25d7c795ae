// A preloaded stand-in for the program's operator new that fails, as when
// memory runs out, once the file that MEMORY_SHIM_FAIL_WHEN names exists: a
// test makes the file when the program is to find no memory from then on.
// Not sanitized: it is loaded before the sanitizers, and its new and delete
// take the place of theirs, over malloc and free.
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {

bool outOfMemory() {
  const char* when = std::getenv("MEMORY_SHIM_FAIL_WHEN");
  return when != nullptr && ::access(when, F_OK) == 0;
}

void* allocate(std::size_t size) {
  if (outOfMemory()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
