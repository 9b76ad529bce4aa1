// What trelix-check needs of the system: its arguments, the library loaded as
// the system's loader loads it, and a property run where a crash inside the
// routine cannot end the checker. posix/ and windows/ each implement it.
#pragma once

#include "check.h"
#include "trelix.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The command line, in UTF-8.
std::vector<std::string> arguments(int argc, char **argv);

struct Library {
    trelix_test_conv_fn routine = nullptr;
    std::string file; // the file the loader took
};

// Loads name, a path or a bare name that the loader searches for, and finds
// test_conv in it; false with the loader's own words in error.
bool load(const std::string &name, Library &library, std::string &error);

struct Invocation {
    std::string self;    // argv[0]
    std::string library; // as given
    bool quick;
};

// Runs the property in a process of its own: a crash there is its FAIL.
check::Outcome run_isolated(std::size_t index, const Invocation &invocation, const Library &library);

#if defined(_WIN32)
// The property's own process, which Windows starts afresh where POSIX forks:
// runs it and sends its outcome back; the exit status.
int run_child(std::size_t index, const Library &library, bool quick);
#endif

} // namespace platform
