// Undecorating through the C++ run time's demangler.
#include "platform/crash/Demangle.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

namespace Platform
{

DWORD UnDecorateSymbolName(const char* decorated, char* undecorated, DWORD length, DWORD /*flags*/)
{
    // A length of 0 has to be refused here, since length - 1 below would wrap.
    if (decorated == nullptr || undecorated == nullptr || length == 0)
        return 0;
    int status = 0;
    // Given no buffer, the demangler allocates the result with malloc, so each way out has to
    // release it with free.
    char* readable = abi::__cxa_demangle(decorated, nullptr, nullptr, &status);
    if (readable == nullptr || status != 0)
    {
        std::free(readable);
        return 0;
    }
    std::size_t size = std::strlen(readable);
    // With a length of 8, a longer name keeps 7 characters and the end mark.
    if (size >= length)
        size = length - 1;
    std::memcpy(undecorated, readable, size);
    undecorated[size] = '\0';
    std::free(readable);
    return static_cast<DWORD>(size);
}

} // namespace Platform
