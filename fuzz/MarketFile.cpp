// Fuzzes the market table's reader: the input is a market.xml. The reader must finish, keep
// every id in lower case, and name its fault (the file's name and line) exactly when it failed.
#include "profiles/shop/MarketFile.h"
#include "engine/core/String.h"
#include "fuzz/FuzzInputFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteFuzzInput("-market.xml", data, size);
    if (path.empty())
        return 0;
    MarketFile file = MarketFile::Read(path, nullptr);
    for (const auto& [id, item] : file.items)
    {
        Check(id == ToLower(id));
        Check(item.name.text.empty() && item.description.text.empty());
    }
    Check(file.failed == !file.errorText.empty());
    if (file.failed)
        Check(file.errorText.find(u"line") != String::npos);
    return 0;
}
