// trelix-check LIBRARY: loads a library that exports test_conv and holds the
// routine to its contract, one property at a time (properties.cpp), each in a
// process of its own; prints one line per property, or one JSON document.
#include "check.h"
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reads the command line, loads the library, then walks check::properties() in order and hands
// each index to platform::run_isolated. The Outcome that comes back is printed at once or, with
// --json, gathered into one text that is printed after the loop. A single failed flag carries the
// verdicts from the loop to the exit status. On Windows the same program also serves as one
// property's process: main then loads the library in that process and leaves through
// platform::run_child before any of the report is printed.
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_unloadable = 3;

// Nothing ties this text to the code: a change to the options, the property list or the exit_
// constants has to be made here by hand too. As a raw string it is printed exactly as typed, line
// breaks included.
const char usage[] = R"(usage: trelix-check [--quick] [--json] LIBRARY
Loads LIBRARY (a path, or a bare name that the system's loader searches for),
finds test_conv in it and holds the routine to its contract, one property at a
time, each in a process of its own, so that a crash inside the routine is a
FAIL of the property that was running and the others still run:

  values and doubles      all 2^32 inputs (--quick: a sample with every sign,
                          every binade, the ties and the wrap) on every
                          processor, and the documented edge cases by name
  result                  the one byte is 1 after a complete call
  empty and absent arrays highest index -1, with and without a null address
  overlap                 either output on the input, offsets either way: as
                          if the input were copied on entry
  bounds                  each array between inaccessible pages, the input on
                          read-only ones: no access past an array
  short arrays            highest indices that disagree: what the routine did
                          (its own choice), FAIL only on an access out of bounds
  registers and stack     the callee-saved registers, the stack pointer (on
                          32-bit x86 the 24 bytes of arguments removed), the
                          direction flag
  floating-point control  MXCSR and the x87 control word, or FPCR, as set
  rounding mode           round to nearest under every rounding mode the
                          caller may have set
  stack alignment         32-bit x86: a stack aligned to 4 bytes only
  order of calls          the same results whatever came before
  threads                 threads calling at once with arrays of their own
  speed                   NOTE: nanoseconds per element at 10^6 elements
                          beside a plain copy of the same bytes

Each prints one line: PASS, FAIL or NOTE, its name and, for a FAIL, the first
counterexample.

Options:
  --quick     the sample of inputs in place of all 2^32, and fewer rounds
  --json      print the same as one JSON document
  -h, --help  print this and exit

Exit status: 0 when every property holds; 1 when any fails; 2 for a usage
error; 3 when LIBRARY cannot be loaded or has no test_conv.
)";

// Hands back the status instead of exiting, so that main can return it directly.
int refuse(const std::string &why)
{
    std::fprintf(stderr, "trelix-check: %s (see --help)\n", why.c_str());
    return exit_usage;
}

std::string json_string(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // An escape takes six characters and the terminating null, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args = platform::arguments(argc, argv);
    bool quick = false;
    bool json = false;
    // -1 stands for an ordinary run; it passes the range check below and skips the child branch.
    long child = -1;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Help ends the run as soon as it is met, before later arguments are looked at.
        if (a == "-h" || a == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (a == "--quick") {
            quick = true;
        } else if (a == "--json") {
            json = true;
#if defined(_WIN32)
        } else if (a == "--property-process" && i + 1 < args.size()) {
            // The hidden form in which the checker starts itself for one property.
            child = std::strtol(args[++i].c_str(), nullptr, 10);
#endif
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is one character long, so it is not refused here but taken as a library
            // name.
            return refuse("unknown option '" + a + "'");
        } else {
            names.push_back(a);
        }
    }
    if (names.size() != 1) {
        return refuse(names.empty() ? "no LIBRARY given" : "more than one LIBRARY given");
    }
    const std::span<const check::Property> properties = check::properties();
    if (child >= static_cast<long>(properties.size())) {
        return refuse("no such property");
    }

    platform::Library library;
    std::string error;
    // Done before the loop, so a library that cannot be loaded gives one message and its own exit
    // status rather than a FAIL for every property.
    if (!platform::load(names[0], library, error)) {
        std::fprintf(stderr, "trelix-check: %s\n", error.c_str());
        return exit_unloadable;
    }
#if defined(_WIN32)
    if (child >= 0) {
        return platform::run_child(static_cast<std::size_t>(child), library, quick);
    }
#endif

    if (!json) {
        std::printf("trelix-check: test_conv from %s\n", library.file.c_str());
        std::fflush(stdout);
    }
    // The name goes on as the user gave it, not as the file the loader resolved it to.
    const platform::Invocation invocation{args[0], names[0], quick};
    bool failed = false;
    std::string entries;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const check::Outcome outcome = platform::run_isolated(i, invocation, library);
        // Only a fail counts: a note, such as the one from speed, leaves the exit status at 0.
        failed = failed || outcome.status == check::Status::fail;
        if (json) {
            // The separator goes before each entry but the first, so the array never ends in a
            // comma, which JSON forbids.
            entries += entries.empty() ? "" : ",\n";
            entries += R"(    {"name": )" + json_string(properties[i].name);
            // The status word is put between literal quotes without escaping, so status_word has
            // to return plain words.
            entries += R"(, "status": ")" + std::string(check::status_word(outcome.status));
            entries += R"(", "detail": )" + json_string(outcome.detail) + "}";
        } else {
            std::printf("%s  %s: %s\n", check::status_word(outcome.status), properties[i].name,
                        outcome.detail.c_str());
            // Flushed line by line, so that progress shows even when stdout is a pipe or a file.
            std::fflush(stdout);
        }
    }
    if (json) {
        std::printf("{\n");
        // The line break is a separate ordinary literal, since in the raw string \n would print as
        // a backslash and an n.
        std::printf(R"(  "library": %s,)"
                    "\n",
                    json_string(library.file).c_str());
        std::printf(R"(  "quick": %s,)"
                    "\n",
                    quick ? "true" : "false");
        std::printf(R"(  "passed": %s,)"
                    "\n",
                    failed ? "false" : "true");
        std::printf(R"(  "properties": [)"
                    "\n%s\n  ]\n}\n",
                    entries.c_str());
    }
    return failed ? exit_failed : 0;
}
