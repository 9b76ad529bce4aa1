// Drives kanvo.exe from outside, as a user and the system would: starts it,
// finds its window, reads and presses its controls through window messages,
// and inspects the built file's resources. Each command prints what it
// checked and exits non-zero at the first check that fails.
//
// The commands that run the program take it with the design table and the
// lines of a press that its window must show (KANVO = KANVO_EXE DESIGN PRESS):
//   kanvo_driver window KANVO           the window as it first appears; closing ends the program
//   kanvo_driver press KANVO            the button's test run, pressed by its message BM_CLICK
//   kanvo_driver accessibility KANVO    the window as oleacc shows it; a press through it
//   kanvo_driver comma-locale KANVO     the lines under a user locale with a decimal comma
//   kanvo_driver without-library KANVO_EXE   a copy of the program alone in a folder does not start
//   kanvo_driver shortcut LNK KANVO     the shortcut leads to the program, whose button then works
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

driver::Subject subjectOf(const std::vector<std::wstring> &files)
{
    return {files[0], oracle::Design(files[1]), oracle::pressLines(files[2])};
}

Command onProgram(void (*scenario)(const driver::Subject &))
{
    return {3, [scenario](const std::vector<std::wstring> &files) { scenario(subjectOf(files)); }};
}

} // namespace

int main()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::map<std::wstring, Command> commands{
        {L"window", onProgram(scenarios::window)},
        {L"press", onProgram(scenarios::press)},
        {L"accessibility", onProgram(scenarios::accessibility)},
        {L"comma-locale", onProgram(scenarios::commaLocale)},
        {L"without-library", onFile(scenarios::withoutLibrary)},
        {L"shortcut",
         {4,
          [](const std::vector<std::wstring> &files) {
              scenarios::shortcut(files[0], subjectOf({files.begin() + 1, files.end()}));
          }}},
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
