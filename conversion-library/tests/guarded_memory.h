// Memory with an inaccessible page on either side, so that any access just
// below begin() or at end() faults at once instead of passing unnoticed.
// posix/ and windows/ each implement it with their own memory calls.
#pragma once

#include <cstddef>

class GuardedMemory {
public:
    // Room for at least bytes, rounded up to whole pages; throws std::bad_alloc.
    explicit GuardedMemory(std::size_t bytes);
    ~GuardedMemory();
    GuardedMemory(const GuardedMemory &) = delete;
    GuardedMemory &operator=(const GuardedMemory &) = delete;

    std::byte *begin() const { return mapping_ + page_; }
    std::byte *end() const { return begin() + usable_; }

    // Makes the pages between the guards readable only; throws std::bad_alloc.
    void make_read_only() const;

    // Room for count elements of T that end flush against the upper guard.
    template <typename T> T *flush_end(std::size_t count) const
    {
        return reinterpret_cast<T *>(end() - count * sizeof(T));
    }

private:
    static std::size_t page_size();

    std::size_t page_;
    std::size_t usable_;
    std::byte *mapping_ = nullptr;
};
