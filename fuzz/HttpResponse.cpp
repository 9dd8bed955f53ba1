// Fuzzes the HTTP response reader: the first bytes choose where the response is cut into
// receives, the rest is the response; a close follows. A response it calls complete keeps its
// body within the cap.
#include "framework/net/HttpResponseParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Receive sizes cycle through the first two bytes (1 to 256 each).
    const std::size_t steps[2] = {static_cast<std::size_t>(data[0]) + 1,
                                  static_cast<std::size_t>(data[1]) + 1};
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;
    Vesk::HttpResponseParser parser;
    std::size_t at = 0;
    for (int i = 0; at < length && parser.GetState() == Vesk::HttpResponseParser::State::NeedMore; ++i)
    {
        const std::size_t take = steps[i % 2] < length - at ? steps[i % 2] : length - at;
        parser.Feed(bytes + at, take);
        at += take;
    }
    parser.Close();
    if (parser.Content().size() > Vesk::HttpResponseParser::kMaxBodyBytes)
        std::abort();
    return 0;
}
