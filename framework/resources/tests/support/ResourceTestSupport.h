// Helpers of the resource manager's tests: a scratch folder that is the current folder for the
// test's life (manifests name their files relative to the game's folder), and the writing of a
// manifest from its groups.
#pragma once

#include "framework/resources/ResourceManager.h"
#include "testing/TempFolder.h"

#include <filesystem>
#include <string>

namespace ResourceTesting
{

inline constexpr char kManifestName[] = "properties\\resources.xml";

// The suffix that every error found while reading the manifest carries.
inline std::string At(int line)
{
    return " on Line " + std::to_string(line) + " in File 'properties\\resources.xml'";
}

// The scratch folder as the current folder, given back afterwards.
class WorkingFolder
{
public:
    WorkingFolder() : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder.Path());
    }
    ~WorkingFolder() { std::filesystem::current_path(mPrevious); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    void Write(const std::string& relative, const std::string& bytes) const { folder.Write(relative, bytes); }
    // The manifest from its lines, one line each.
    void WriteManifest(const std::string& text) const { Write("properties/resources.xml", text); }

    Testing::TempFolder folder;

private:
    std::filesystem::path mPrevious;
};

// A manifest of one "Game" group holding the entries, written one a line: the first entry is
// on line 4.
inline std::string GameGroup(const std::string& entries)
{
    return "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources id=\"Game\">\n" + entries +
           "</Resources>\n</ResourceManifest>\n";
}

} // namespace ResourceTesting
