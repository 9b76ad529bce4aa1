// The text of a processor fault caught inside a guarded call, the same on
// every system; what each system knows of the fault is gathered by its own
// guarded_call.cpp.
#ifndef KANVO_GUARD_FAULT_H
#define KANVO_GUARD_FAULT_H

#include <cstdint>
#include <string>

namespace guard {

/// What a fault did to memory, where the system tells.
enum class Access { unknown, read, write, execute };

struct Fault {
    /// The system's own name for the fault, such as "Access violation".
    std::string what;
    /// The address of the instruction that faulted.
    std::uintptr_t instruction = 0;
    /// The file of the module that holds it, empty when none does, and
    /// where the module is loaded.
    std::string module;
    std::uintptr_t moduleBase = 0;
    /// For a fault of memory: the kind of access and its address.
    bool ofMemory = false;
    Access access = Access::unknown;
    std::uintptr_t address = 0;
};

/// One sentence or two, as in "Access violation at address 00007F10A2C01139
/// in module '/opt/lib/libtrelix.so.1' (offset 0x1139). Write of address
/// 0000000000000000."
std::string describe(const Fault &fault);

} // namespace guard

#endif
