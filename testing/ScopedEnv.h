// Sets (or clears) an environment variable for the life of a scope, for the platform's tests.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace PlatformTesting
{

class ScopedEnv
{
public:
    // A null value clears the variable.
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

} // namespace PlatformTesting
