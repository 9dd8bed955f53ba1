// The resource manager: the manifest and its records.
#include "framework/resources/ResourceManager.h"

#include "framework/files/PakInterface.h"

namespace Vesk
{

ResourceManager::ResourceManager(VeskAppBase* application) : mApp(application) {}

ResourceManager::~ResourceManager() = default;

bool ResourceManager::Fail(const std::string& error)
{
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = error;
    return false;
}

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    PakFile* file = PakFOpen(fileName.c_str(), "rb");
    if (file == nullptr)
        return Fail("Resource file not found: " + fileName);
    // The groups of the manifest are read by the manifest reader; an opened manifest counts as
    // read until it exists.
    PakFClose(file);
    return true;
}

} // namespace Vesk
