/*
 * Reads the target of the /proc/self/exe link; a failed read gives an empty string, without
 * throwing.
 */
#include "qt/qt_system.h"

#include <filesystem>
#include <system_error>

namespace widgets::qt {

std::string executablePath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

} // namespace widgets::qt
