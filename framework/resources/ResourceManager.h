// The resource manager: every image, sound and font of the game by id, read from the manifest
// properties\resources.xml. The application makes one with its own address and keeps it for
// the whole run.
#pragma once

#include <string>

namespace Vesk
{

class VeskAppBase;

class ResourceManager
{
public:
    explicit ResourceManager(VeskAppBase* application);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // True when the whole manifest was read without error.
    bool ParseResourcesFile(const std::string& fileName);
    bool HadError() const { return mHasFailed; }
    std::string GetErrorText() const { return mError; }
    // Records the first error until the error state is reset; answers false for callers to return.
    bool Fail(const std::string& error);

protected:
    VeskAppBase* mApp;
    std::string mError;
    bool mHasFailed = false;
};

} // namespace Vesk
