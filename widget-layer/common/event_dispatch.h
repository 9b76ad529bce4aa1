// The one road by which events reach user code.
#ifndef WIDGETS_EVENT_DISPATCH_H
#define WIDGETS_EVENT_DISPATCH_H

#include <functional>

namespace widgets {

/// Runs handler; an exception that escapes it is shown in the application's
/// error box and goes no further, so that the event loop runs on.
void dispatchEvent(const std::function<void()> &handler) noexcept;

} // namespace widgets

#endif
