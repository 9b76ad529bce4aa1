// The scenarios of kanvo_driver, one source file each; each takes the file
// it works on and throws driver::CheckFailed at the first check that fails.
#pragma once

#include <string>

namespace scenarios {

void window(const std::wstring &kanvo);
void press(const std::wstring &kanvo);
void keyboard(const std::wstring &kanvo, const std::wstring &table);
void resize(const std::wstring &kanvo);
void densities(const std::wstring &kanvo);
void repaint(const std::wstring &kanvo);
void commaLocale(const std::wstring &kanvo);
void withoutLibrary(const std::wstring &kanvo);
void shortcut(const std::wstring &shortcut, const std::wstring &program);
void resources(const std::wstring &file);
void missingResources(const std::wstring &file);

} // namespace scenarios
