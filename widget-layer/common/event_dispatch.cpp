#include "common/event_dispatch.h"

#include "common/platform.h"
#include "common/program_title.h"

#include <exception>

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

} // namespace

void dispatchEvent(const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &e) {
        report(e);
    } catch (...) {
        report(UnknownException{});
    }
}

} // namespace widgets
