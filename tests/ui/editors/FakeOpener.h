#pragma once

#include "foundation/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace zolt::testing
{
// An xdg-open of the tests' own, first on the search path while the object lives. Each run writes what it
// was given into a file of its own (completely or not at all): its arguments, one a line, then "ppid <parent
// process id>" and "fd <n>" for each descriptor it holds above 2.
class FakeOpener
{
public:
    FakeOpener()
    {
        const auto script = folder.folder.getChildFile("bin/xdg-open");
        script.getParentDirectory().createDirectory();
        script.replaceWithText("#!/bin/sh\n"
                               "out=\"$(dirname \"$0\")/../runs/$$\"\n"
                               "{\n"
                               "  for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done\n"
                               "  echo \"ppid $PPID\"\n"
                               "  for fd in $(ls /proc/$$/fd); do [ \"$fd\" -gt 2 ] && echo \"fd $fd\"; done\n"
                               "} > \"$out.part\"\n"
                               "mv \"$out.part\" \"$out\"\n",
                               false, false, "\n");
        ::chmod(script.getFullPathName().toRawUTF8(), 0755);
        folder.folder.getChildFile("runs").createDirectory();

        const char* path = std::getenv("PATH");
        environment.set("PATH", folder.path + "/bin" + (path != nullptr ? std::string(":") + path : std::string()));
    }

    // The lines of every finished run.
    std::vector<std::vector<std::string>> runs() const
    {
        std::vector<std::vector<std::string>> result;
        for (const auto& file : folder.folder.getChildFile("runs").findChildFiles(juce::File::findFiles, false))
        {
            if (file.hasFileExtension("part"))
                continue;
            juce::StringArray lines;
            file.readLines(lines);
            lines.removeEmptyStrings(false);
            std::vector<std::string> run;
            for (const auto& line : lines)
                run.push_back(line.toStdString());
            result.push_back(run);
        }
        return result;
    }

    // Waits until the number of finished runs reaches count; false when it never does.
    bool waitForRuns(size_t count) const
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
        while (runs().size() < count)
        {
            if (juce::Time::getMillisecondCounter() > giveUp)
                return false;
            juce::Thread::sleep(5);
        }
        return true;
    }

    // The arguments of a run, without the lines about the process.
    static std::vector<std::string> arguments(const std::vector<std::string>& run)
    {
        std::vector<std::string> result;
        for (const auto& line : run)
            if (line.rfind("ppid ", 0) != 0 && line.rfind("fd ", 0) != 0)
                result.push_back(line);
        return result;
    }

    TemporaryFolder folder;

private:
    ScopedEnvironment environment;
};
} // namespace zolt::testing
