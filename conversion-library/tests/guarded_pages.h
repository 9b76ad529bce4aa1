// Memory with an inaccessible page on either side, so that any access just
// below begin() or at end() faults at once instead of passing unnoticed.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <new>

class GuardedPages {
public:
    explicit GuardedPages(std::size_t bytes)
        : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
          usable_((bytes + page_ - 1) / page_ * page_), size_(usable_ + 2 * page_)
    {
        void *mapping = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            throw std::bad_alloc();
        }
        mapping_ = static_cast<std::byte *>(mapping);
        if (usable_ > 0 && mprotect(begin(), usable_, PROT_READ | PROT_WRITE) != 0) {
            munmap(mapping_, size_);
            throw std::bad_alloc();
        }
    }
    ~GuardedPages() { munmap(mapping_, size_); }
    GuardedPages(const GuardedPages &) = delete;
    GuardedPages &operator=(const GuardedPages &) = delete;

    std::byte *begin() const { return mapping_ + page_; }
    std::byte *end() const { return begin() + usable_; }

    // Room for count elements of T that end flush against the upper guard.
    template <typename T> T *flush_end(std::size_t count) const
    {
        return reinterpret_cast<T *>(end() - count * sizeof(T));
    }

private:
    std::size_t page_;
    std::size_t usable_;
    std::size_t size_;
    std::byte *mapping_ = nullptr;
};
