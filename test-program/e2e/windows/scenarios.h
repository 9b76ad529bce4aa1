// The scenarios of kanvo_driver, one source file each; each takes the program
// or file it works on and throws driver::CheckFailed at the first check that
// fails.
#pragma once

#include "driver.h"

#include <string>

namespace scenarios {

void window(const driver::Subject &kanvo);
void press(const driver::Subject &kanvo);
void accessibility(const driver::Subject &kanvo);
void commaLocale(const driver::Subject &kanvo);
void withoutLibrary(const std::wstring &kanvo);
void shortcut(const std::wstring &shortcut, const driver::Subject &kanvo);
void resources(const std::wstring &file);
void missingResources(const std::wstring &file);

} // namespace scenarios
