#include "common/event_dispatch.h"

#include "common/platform.h"
#include "common/program_title.h"
#include "common/updates.h"

#include <cstdio>
#include <exception>
#include <string>

namespace widgets {
namespace {

// Stands for a thrown value that is not a std::exception, which has no
// message of its own; it allocates nothing, so reporting it cannot fail.
class UnknownException final : public std::exception {
public:
    const char *what() const noexcept override { return "An exception of an unknown type was raised."; }
};

void report(const std::exception &e) noexcept
{
    try {
        backend::Platform &running = platform();
        running.showErrorBox(programTitle(running.programPath()), e.what());
    } catch (...) {
        // The error box itself failed (out of memory, no display); there is
        // nobody left to tell, and the loop must still run on.
    }
}

void tellFatal(const std::exception &e) noexcept
{
    bool told = false;
    try {
        backend::Platform &running = platform();
        const std::string title = programTitle(running.programPath());
        std::fprintf(stderr, "%s: %s\n", title.c_str(), e.what());
        std::fflush(stderr);
        told = true;
        running.showErrorBox(title, e.what());
    } catch (...) {
        // Without the program's name, or without an error box (no display
        // left), the line on the standard error stream is all there is.
        if (!told) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
}

// An update that the handler began is ended before the box is shown, so that
// the controls behind it are drawn and, once it is closed, take input again.
void endUpdates() noexcept
{
    try {
        widgets::endOpenUpdates();
    } catch (...) {
        // The control could not take its lines; the error box says what went
        // wrong first, which matters more.
    }
}

} // namespace

void dispatchEvent(const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &e) {
        endUpdates();
        report(e);
    } catch (...) {
        endUpdates();
        report(UnknownException{});
    }
}

void reportFatal() noexcept
{
    try {
        throw;
    } catch (const std::exception &e) {
        tellFatal(e);
    } catch (...) {
        tellFatal(UnknownException{});
    }
}

} // namespace widgets
