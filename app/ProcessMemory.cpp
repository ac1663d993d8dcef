// How the process's heap gives memory back to the system; see the header.
#include "app/ProcessMemory.h"

#include <cstdint>
#include <cstdlib> // defines __GLIBC__ where the GNU C library is used
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Blocks below 32 MiB (the most the library allows) come from the heap; up to 128 MiB free
    // at its top stay with the process, and the heap grows 16 MiB at a time.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

void MapHeapAhead(std::size_t bytes) {
#if defined(__GLIBC__) && defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14 on; an older kernel refuses it and nothing happens
#endif
    // Below the threshold set above, so the block comes from the heap and, freed, stays there.
    constexpr std::size_t kMost = 24 * 1024 * 1024;
    if (bytes == 0)
        return;
    bytes = bytes < kMost ? bytes : kMost;
    void *block = std::malloc(bytes);
    if (!block)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(block) + bytes) & ~(page - 1);
    // Pages already mapped are passed over; a failure only leaves them to be mapped when used.
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
    std::free(block);
#else
    (void)bytes;
#endif
}
