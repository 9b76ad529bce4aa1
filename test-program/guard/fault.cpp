#include "fault.h"

#include <cstdio>

namespace guard {

namespace {

// An address as wide as the process's pointers, as the systems' own crash
// reports write them.
std::string address(std::uintptr_t value)
{
    char text[2 * sizeof value + 1];
    std::snprintf(text, sizeof text, "%0*jX", static_cast<int>(2 * sizeof value),
                  static_cast<std::uintmax_t>(value));
    return text;
}

std::string hex(std::uintptr_t value)
{
    char text[2 * sizeof value + 3];
    std::snprintf(text, sizeof text, "0x%jX", static_cast<std::uintmax_t>(value));
    return text;
}

} // namespace

std::string describe(const Fault &fault)
{
    std::string text = fault.what + " at address " + address(fault.instruction);
    if (fault.module.empty()) {
        text += " in no loaded module.";
    } else {
        text +=
            " in module '" + fault.module + "' (offset " + hex(fault.instruction - fault.moduleBase) + ").";
    }
    if (fault.ofMemory) {
        static const char *const accesses[] = {"Access", "Read", "Write", "Execution"};
        text += std::string(" ") + accesses[static_cast<int>(fault.access)] + " of address " +
                address(fault.address) + ".";
    }
    return text;
}

} // namespace guard
