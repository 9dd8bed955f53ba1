// The game's entry point.
#include <cstdio>

namespace
{
constexpr const char* kProductName = "Hollowmere";
constexpr const char* kVersion = HM_VERSION_STRING;
} // namespace

int main(int, char**)
{
    std::printf("%s %s\n", kProductName, kVersion);
    return 0;
}
