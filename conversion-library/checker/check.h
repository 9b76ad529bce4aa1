// trelix-check's common interface: the properties it holds a test_conv to,
// what each found, and what a crash inside the routine is reported with. The
// properties and the report are common code; posix/ and windows/ load the
// library and run each property where a crash cannot end the checker.
#pragma once

#include "trelix.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace check {

enum class Status { pass, fail, note };

struct Outcome {
    Status status;
    std::string detail; // one line: what was checked, or the first counterexample
};

struct Property {
    const char *name;
    Outcome (*run)(trelix_test_conv_fn routine, bool quick);
};

// Every property that this processor and system have, in the order run.
std::span<const Property> properties();

const char *status_word(Status status);
// An outcome as the line a property's process sends back, and that line read.
std::string encode(const Outcome &outcome);
Outcome decode(const std::string &line);

// What a crash report can say about the call in progress. Set by the
// properties before each call; read by the fault handlers, which may only
// format into a fixed buffer.
struct Region {
    const char *name;
    std::uintptr_t begin;
    std::size_t element_size;
    std::int32_t high;
    bool read_only;
};
void watch(std::size_t slot, const Region &region);
void forget_regions();
void note_call(const char *description);

// A crash report built without allocating, as a fault handler must.
class CrashText {
public:
    CrashText &add(const char *text);
    CrashText &hex(std::uintptr_t value);
    CrashText &dec(std::int64_t value);
    // The address as the watched array or guard page it falls in, and the call.
    CrashText &place(std::uintptr_t address, bool write);
    const char *text() const { return buffer_; }
    std::size_t size() const { return used_; }

private:
    char buffer_[768] = {};
    std::size_t used_ = 0;
};

// How long a property may take before its process is ended as hung, and
// what its FAIL says then.
int time_limit_seconds(bool quick);
std::string timed_out_text(bool quick);

// Processors the properties may use at once.
unsigned processors();

} // namespace check
