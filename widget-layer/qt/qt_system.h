// What the Qt backend asks of the operating system itself, before Qt runs.
#ifndef WIDGETS_QT_SYSTEM_H
#define WIDGETS_QT_SYSTEM_H

#include <string>

namespace widgets::qt {

/// The full path of the running program, or an empty string when the system
/// does not tell.
std::string executablePath();

} // namespace widgets::qt

#endif
