// Fuzzes the vehicles' speeds reader: the input is a speeds file. The reader must finish, and
// every speed it keeps must carry a vehicle forward (a trip step above zero both ways), with
// the entries that no file sets left at their defaults.
#include "fuzz/FuzzInputFile.h"
#include "homestead/Bike.h"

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
    const std::string path = WriteFuzzInput("-bikes.xml", data, size);
    if (path.empty())
        return 0;
    LoadBikes(path);
    for (int i = 0; i < kVehicleSpeedEntries; ++i)
    {
        Check(BikeInSpeeds[i] > -1.0f && BikeOutSpeeds[i] > -1.0f);
        if (i >= kVehicleKinds)
        {
            Check(BikeInSpeeds[i] == 0.5f + 0.1f * static_cast<float>(i));
            Check(BikeOutSpeeds[i] == BikeInSpeeds[i]);
        }
    }
    return 0;
}
