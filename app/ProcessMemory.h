// How the process's heap gives memory back to the system.
#pragma once

// Keeps memory the program frees for its next allocations instead of handing it back to the
// system at once. By default the C library returns the top of the heap as soon as a few hundred
// kilobytes lie free there, and serves each block from 128 KiB up with a mapping of its own: a
// print makes and frees such blocks for every page (the page's stream and its compression), so
// each page mapped fresh memory, had the kernel zero it and then unmapped it again, which on a
// busy machine costs more than drawing the page. Called first in main; without the GNU C library
// it does nothing.
void KeepFreedMemoryForReuse();
