// How the process's heap gives memory back to the system.
#pragma once

#include <cstddef>

// Keeps memory the program frees for its next allocations instead of handing it back to the
// system at once. By default the C library returns the top of the heap as soon as a few hundred
// kilobytes lie free there, and serves each block from 128 KiB up with a mapping of its own: a
// print makes and frees such blocks for every page (the page's stream and its compression), so
// each page mapped fresh memory, had the kernel zero it and then unmapped it again, which on a
// busy machine costs more than drawing the page. Called first in main; without the GNU C library
// it does nothing.
void KeepFreedMemoryForReuse();

// Makes sure the heap holds about `bytes` of memory the system has already mapped, before work
// that makes many small blocks (a table of thousands of rows, the database's page cache for the
// pages it reads). Fresh heap memory is otherwise mapped page by page as it is first written, and
// on a virtual machine each such fault costs tens of microseconds, where mapping the whole run at
// once costs one or two per page. Memory the heap already holds mapped costs next to nothing.
// Meant for a process that called KeepFreedMemoryForReuse: elsewhere the memory may go back to the
// system when it is freed, and the call then costs only its own mapping. Does nothing without the
// GNU C library on Linux.
void MapHeapAhead(std::size_t bytes);
