// GuardedMemory on VirtualAlloc: the whole range committed for reading and
// writing, then the first and the last page made inaccessible.
#include "guarded_memory.h"

#include <windows.h>

#include <new>

std::size_t GuardedMemory::page_size()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

GuardedMemory::GuardedMemory(std::size_t bytes)
    : page_(page_size()), usable_((bytes + page_ - 1) / page_ * page_)
{
    void *base = VirtualAlloc(nullptr, usable_ + 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr) {
        throw std::bad_alloc();
    }
    mapping_ = static_cast<std::byte *>(base);
    DWORD was = 0;
    if (VirtualProtect(mapping_, page_, PAGE_NOACCESS, &was) == 0 ||
        VirtualProtect(end(), page_, PAGE_NOACCESS, &was) == 0) {
        VirtualFree(mapping_, 0, MEM_RELEASE);
        throw std::bad_alloc();
    }
}

GuardedMemory::~GuardedMemory()
{
    VirtualFree(mapping_, 0, MEM_RELEASE);
}

void GuardedMemory::make_read_only() const
{
    DWORD was = 0;
    if (usable_ > 0 && VirtualProtect(begin(), usable_, PAGE_READONLY, &was) == 0) {
        throw std::bad_alloc();
    }
}
