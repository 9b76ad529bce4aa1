// Drives kanvo.exe from outside, as a user and the system would: starts it,
// finds its window, reads and presses its controls through window messages,
// and inspects the built file's resources. Each command prints what it
// checked and exits non-zero at the first check that fails.
//
//   kanvo_driver window KANVO_EXE       the window as it first appears; closing ends the program
//   kanvo_driver press KANVO_EXE        the button's test run, twice, over text the user typed
//   kanvo_driver keyboard KANVO_EXE TABLE   the keys of the keyboard table and their effects
//   kanvo_driver resize KANVO_EXE       the text box follows the window's size, the button stays
//   kanvo_driver densities KANVO_EXE    at 96, 144 and 192 dpi: sizes, places and fonts scaled
//   kanvo_driver repaint KANVO_EXE      presses in quick succession never leave the text box blank
//   kanvo_driver comma-locale KANVO_EXE the lines under a user locale with a decimal comma
//   kanvo_driver without-library KANVO_EXE   a copy of the program alone in a folder does not start
//   kanvo_driver shortcut LNK KANVO_EXE   the shortcut leads to the program, whose button then works
//   kanvo_driver resources FILE         version block, manifest and main icon
//   kanvo_driver missing-resources FILE the resource check finds both faults in a file without them
#include "driver.h"
#include "scenarios.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <shellapi.h>

namespace {

// A command and the files it works on.
struct Command {
    std::size_t files;
    std::function<void(const std::vector<std::wstring> &)> run;
};

Command onFile(void (*scenario)(const std::wstring &))
{
    return {1, [scenario](const std::vector<std::wstring> &files) { scenario(files[0]); }};
}

} // namespace

int main()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::map<std::wstring, Command> commands{
        {L"window", onFile(scenarios::window)},
        {L"press", onFile(scenarios::press)},
        {L"keyboard",
         {2, [](const std::vector<std::wstring> &files) { scenarios::keyboard(files[0], files[1]); }}},
        {L"resize", onFile(scenarios::resize)},
        {L"densities", onFile(scenarios::densities)},
        {L"repaint", onFile(scenarios::repaint)},
        {L"comma-locale", onFile(scenarios::commaLocale)},
        {L"without-library", onFile(scenarios::withoutLibrary)},
        {L"shortcut",
         {2, [](const std::vector<std::wstring> &files) { scenarios::shortcut(files[0], files[1]); }}},
        {L"resources", onFile(scenarios::resources)},
        {L"missing-resources", onFile(scenarios::missingResources)},
    };
    const std::vector<std::wstring> files(argv + std::min(argc, 2), argv + argc);
    const auto command = argc >= 2 ? commands.find(argv[1]) : commands.end();
    if (command == commands.end() || command->second.files != files.size()) {
        std::fprintf(stderr, "usage: kanvo_driver COMMAND FILE..., with COMMAND one of:");
        for (const auto &entry : commands) {
            std::fprintf(stderr, " %s", driver::narrow(entry.first).c_str());
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    try {
        command->second.run(files);
    } catch (const driver::CheckFailed &failure) {
        std::fprintf(stderr, "FAILED: %s\n", failure.what());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "ERROR: %s\n", error.what());
        return 1;
    }
    return 0;
}
