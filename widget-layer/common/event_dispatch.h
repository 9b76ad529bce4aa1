// The one road by which events reach user code, and the road by which an
// exception that ends the program reaches the user.
#ifndef WIDGETS_EVENT_DISPATCH_H
#define WIDGETS_EVENT_DISPATCH_H

#include <functional>

namespace widgets {

/// Runs handler; an exception that escapes it is shown in the application's
/// error box and goes no further, so that the event loop runs on.
void dispatchEvent(const std::function<void()> &handler) noexcept;

/// Called from a handler of the exception that keeps the program from
/// starting or going on: tells the user its message in one line, program
/// name first, on the standard error stream, and then in the error box,
/// where the platform can show one.
void reportFatal() noexcept;

} // namespace widgets

#endif
