// GuardedMemory on mmap: the whole range mapped inaccessible, then the pages
// between the guards opened for reading and writing.
#include "guarded_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

std::size_t GuardedMemory::page_size()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

GuardedMemory::GuardedMemory(std::size_t bytes)
    : page_(page_size()), usable_((bytes + page_ - 1) / page_ * page_)
{
    void *mapping = mmap(nullptr, usable_ + 2 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        throw std::bad_alloc();
    }
    mapping_ = static_cast<std::byte *>(mapping);
    if (usable_ > 0 && mprotect(begin(), usable_, PROT_READ | PROT_WRITE) != 0) {
        munmap(mapping_, usable_ + 2 * page_);
        throw std::bad_alloc();
    }
}

GuardedMemory::~GuardedMemory()
{
    munmap(mapping_, usable_ + 2 * page_);
}

void GuardedMemory::make_read_only() const
{
    if (usable_ > 0 && mprotect(begin(), usable_, PROT_READ) != 0) {
        throw std::bad_alloc();
    }
}
