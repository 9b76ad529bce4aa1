// Drives kanvo.exe from outside, as a user and the system would: starts it,
// finds its window, reads and presses its controls through window messages,
// and inspects the built file's resources. Each command prints what it
// checked and exits non-zero at the first check that fails.
//
//   kanvo_driver window KANVO_EXE       the window as it first appears; closing ends the program
//   kanvo_driver press KANVO_EXE        the button's test run, twice, over text the user typed
//   kanvo_driver keyboard KANVO_EXE     Tab between the controls, Enter in the text box and on the button
//   kanvo_driver resize KANVO_EXE       the text box follows the window's size, the button stays
//   kanvo_driver densities KANVO_EXE    at 96, 144 and 192 dpi: sizes, places and fonts scaled
//   kanvo_driver comma-locale KANVO_EXE the lines under a user locale with a decimal comma
//   kanvo_driver without-library KANVO_EXE   a copy of the program alone in a folder does not start
//   kanvo_driver resources FILE         version block, manifest and main icon
//   kanvo_driver missing-resources FILE the resource check finds both faults in a file without them
#include "driver.h"
#include "scenarios.h"

#include <cstdio>
#include <map>
#include <shellapi.h>

int main()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::map<std::wstring, std::function<void(const std::wstring &)>> commands{
        {L"window", scenarios::window},
        {L"press", scenarios::press},
        {L"keyboard", scenarios::keyboard},
        {L"resize", scenarios::resize},
        {L"densities", scenarios::densities},
        {L"comma-locale", scenarios::commaLocale},
        {L"without-library", scenarios::withoutLibrary},
        {L"resources", scenarios::resources},
        {L"missing-resources", scenarios::missingResources},
    };
    const auto command = argc == 3 ? commands.find(argv[1]) : commands.end();
    if (command == commands.end()) {
        std::fprintf(stderr, "usage: kanvo_driver COMMAND FILE, with COMMAND one of:");
        for (const auto &entry : commands) {
            std::fprintf(stderr, " %s", driver::narrow(entry.first).c_str());
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    try {
        command->second(argv[2]);
    } catch (const driver::CheckFailed &failure) {
        std::fprintf(stderr, "FAILED: %s\n", failure.what());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "ERROR: %s\n", error.what());
        return 1;
    }
    return 0;
}
