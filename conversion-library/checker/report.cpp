// The outcome's wire form between a property's process and the checker, and
// the crash report's text, built without allocating for the fault handlers.
#include "check.h"

#include <array>
#include <atomic>
#include <cstring>

namespace check {

namespace {

// Filled by watch and read by place while a crash is reported; the storage is fixed, so neither
// needs the heap.
std::array<Region, 3> regions{};
std::atomic<const char *> current_call{nullptr};

} // namespace

const char *status_word(Status status)
{
    switch (status) {
    case Status::pass:
        return "PASS";
    case Status::fail:
        return "FAIL";
    case Status::note:
        return "NOTE";
    }
    // Reached only by a value outside the enumerators, which then counts as a failure.
    return "FAIL";
}

std::string encode(const Outcome &outcome)
{
    std::string line = std::string(status_word(outcome.status)) + " " + outcome.detail;
    // A line break within the detail would split the one-line message, so each becomes a space.
    for (char &c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line + "\n";
}

Outcome decode(const std::string &line)
{
    // The space is part of the match, so "PASSED" is not taken for PASS. Empty or cut-off text
    // matches no word and becomes the failure below.
    for (const Status s : {Status::pass, Status::fail, Status::note}) {
        const std::string word = std::string(status_word(s)) + " ";
        if (line.compare(0, word.size(), word) == 0) {
            std::string detail = line.substr(word.size());
            while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
                detail.pop_back();
            }
            return {s, detail};
        }
    }
    return {Status::fail, "the property's process ended without a result"};
}

// Generous even for every input under an emulator.
int time_limit_seconds(bool quick)
{
    return quick ? 600 : 4 * 3600;
}

std::string timed_out_text(bool quick)
{
    return "the property did not end within " + std::to_string(time_limit_seconds(quick)) +
           " seconds; its process was ended";
}

void watch(std::size_t slot, const Region &region)
{
    regions.at(slot) = region;
}

void forget_regions()
{
    regions = {};
}

void note_call(const char *description)
{
    // Only the pointer is stored, so the text must stay alive until another call replaces it.
    current_call = description;
}

CrashText &CrashText::add(const char *text)
{
    // Text that does not fit is cut off, and the last byte of buffer_ is left unwritten.
    while (*text != '\0' && used_ + 1 < sizeof buffer_) {
        buffer_[used_++] = *text++;
    }
    return *this;
}

CrashText &CrashText::hex(std::uintptr_t value)
{
    char digits[2 + 2 * sizeof value + 1] = "0x";
    int shift = 8 * sizeof value - 4;
    // Skips leading zero digits but stops at the last one, so 0 gives "0x0" and 0x1f gives "0x1f".
    while (shift > 0 && ((value >> shift) & 0xFU) == 0) {
        shift -= 4;
    }
    std::size_t at = 2;
    for (; shift >= 0; shift -= 4) {
        digits[at++] = "0123456789abcdef"[(value >> shift) & 0xFU];
    }
    digits[at] = '\0';
    return add(digits);
}

CrashText &CrashText::dec(std::int64_t value)
{
    char digits[24];
    std::size_t at = sizeof digits;
    digits[--at] = '\0';
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart in its own type.
    auto magnitude = negative ? 0U - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits[--at] = '-';
    }
    return add(&digits[at]);
}

// Guard pages are at least this large on every system served.
constexpr std::uintptr_t page = 4096;

CrashText &CrashText::place(std::uintptr_t address, bool write)
{
    hex(address);
    if (address < page) {
        add(", a null address");
    }
    for (const Region &r : regions) {
        if (r.name == nullptr) {
            continue;
        }
        const std::uintptr_t end = r.begin + static_cast<std::uintptr_t>(r.high + 1) * r.element_size;
        // An address up to a page outside the array still counts as its own, so that a hit on a
        // guard page is named by index. The first slot that matches wins.
        if (address + page < r.begin || address >= end + page) {
            continue;
        }
        const auto offset = static_cast<std::int64_t>(address - r.begin);
        const auto size = static_cast<std::int64_t>(r.element_size);
        // Rounds down, where plain division would round towards zero: with 4-byte elements, offset
        // -1 gives -((1 + 3) / 4) = -1 rather than 0, and offset -5 gives -2.
        const std::int64_t index = offset >= 0 ? offset / size : -((-offset + size - 1) / size);
        add(", ").add(r.name).add("[").dec(index).add("] (highest index ").dec(r.high).add(")");
        if (write && r.read_only && index >= 0 && index <= r.high) {
            add(", which is never to be written");
        }
        break;
    }
    if (const char *call = current_call.load(); call != nullptr) {
        add("; during ").add(call);
    }
    return *this;
}

} // namespace check
