// Memory between two inaccessible pages, so that a read or write just below
// begin() or at end() faults at once instead of passing unnoticed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <new>

class GuardedRegion {
public:
    explicit GuardedRegion(std::size_t bytes)
        : page_(page_size()), usable_((bytes + page_ - 1) / page_ * page_)
    {
        void *base = VirtualAlloc(nullptr, usable_ + 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (base == nullptr) {
            throw std::bad_alloc();
        }
        base_ = static_cast<std::byte *>(base);
        DWORD was = 0;
        if (VirtualProtect(base_, page_, PAGE_NOACCESS, &was) == 0 ||
            VirtualProtect(end(), page_, PAGE_NOACCESS, &was) == 0) {
            VirtualFree(base_, 0, MEM_RELEASE);
            throw std::bad_alloc();
        }
    }
    ~GuardedRegion() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedRegion(const GuardedRegion &) = delete;
    GuardedRegion &operator=(const GuardedRegion &) = delete;

    std::byte *begin() const { return base_ + page_; }
    std::byte *end() const { return begin() + usable_; }
    std::size_t size() const { return usable_; }

private:
    static std::size_t page_size()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
    }

    std::size_t page_;
    std::size_t usable_;
    std::byte *base_ = nullptr;
};
