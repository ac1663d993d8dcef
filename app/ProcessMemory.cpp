// How the process's heap gives memory back to the system; see the header.
#include "app/ProcessMemory.h"

#include <cstdlib> // defines __GLIBC__ where the GNU C library is used
#if defined(__GLIBC__)
#include <malloc.h>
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
