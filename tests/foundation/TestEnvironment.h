#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace zolt::testing
{
// Sets or unsets environment variables for the lifetime of the object, then restores them.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

    void set(const std::string& name, const std::string& value)
    {
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }

    void unset(const std::string& name)
    {
        save(name);
        unsetenv(name.c_str());
    }

private:
    void save(const std::string& name)
    {
        if (saved.count(name) == 0)
        {
            const char* value = std::getenv(name.c_str());
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }

    std::map<std::string, std::optional<std::string>> saved;
};

// A fresh folder below the system's temporary folder, removed with everything in it. It is made atomically
// (mkdtemp), so test programs that run at the same time never share one.
class TemporaryFolder
{
public:
    TemporaryFolder() : path(makeFolder()), folder(path) {}
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    // Creates the file (and its folders) with the given text and returns it.
    juce::File write(const juce::String& relativePath, const juce::String& text = "<Preset/>") const
    {
        const auto file = folder.getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
        return file;
    }

    const std::string path;
    const juce::File folder;

private:
    static std::string makeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zolt-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        return pattern;
    }
};

// The permission bits of a folder, or -1 when it does not exist.
inline int folderMode(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Sets the file-creation mask for the lifetime of the object.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : previous(umask(mask)) {}
    ~ScopedUmask() { umask(previous); }

private:
    mode_t previous;
};
} // namespace zolt::testing
