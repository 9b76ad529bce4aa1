// The title of a program's error boxes.
#ifndef WIDGETS_PROGRAM_TITLE_H
#define WIDGETS_PROGRAM_TITLE_H

#include <string>

namespace widgets {

/// The file name of path without its folder ("/" or "\" separated) and
/// without its last extension: "/opt/bin/viewer" and "C:\\viewer.exe" give
/// "viewer".
std::string programTitle(const std::string &path);

} // namespace widgets

#endif
