// The vehicles' speeds file: two tables of speeds by kind, on the way to the market and back.
#include "framework/files/XMLParser.h"
#include "framework/util/Debug.h"
#include "homestead/Bike.h"

#include <cstdint>

namespace
{

// The root is compared as written: "bikes" holds no speeds.
constexpr const char16_t* kRootName = u"Bikes";
constexpr const char16_t* kKindNames[kVehicleKinds] = {u"bike", u"scooter", u"motorcycle", u"minitruck",
                                                       u"truck"};
constexpr float kHundredth = 0.01f;
// At this many hundredths or fewer the trip's step is 0 or backwards: the vehicle would never
// come back, its load never be paid and nothing more be loaded that day.
constexpr std::int64_t kSlowestRefused = -100;

void ResetSpeeds()
{
    for (int i = 0; i < kVehicleSpeedEntries; ++i)
    {
        BikeInSpeeds[i] = 0.5f + 0.1f * static_cast<float>(i);
        BikeOutSpeeds[i] = BikeInSpeeds[i];
    }
}

} // namespace

float BikeInSpeeds[kVehicleSpeedEntries] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f};
float BikeOutSpeeds[kVehicleSpeedEntries] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f};

GameFileProblem LoadBikes(const std::string& fileName)
{
    GameFileProblem problem;
    problem.file = fileName;
    ResetSpeeds();
    Vesk::XMLParser parser;
    if (!parser.OpenFile(fileName))
        return problem;
    Vesk::XMLElement element;
    int kind = kVehicleBike;
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START || element.mSection != kRootName)
            continue;
        // An element of another name keeps the kind of the one before it.
        const String name = ToLower(element.mValue);
        for (int k = 0; k < kVehicleKinds; ++k)
        {
            if (name == kKindNames[k])
                kind = k;
        }
        for (const auto& entry : element.mAttributeOrder)
        {
            const String attribute = ToLower(entry->first);
            float* table = attribute == u"inspeed"    ? BikeInSpeeds
                           : attribute == u"outspeed" ? BikeOutSpeeds
                                                      : nullptr;
            if (table == nullptr)
                continue;
            std::int64_t hundredths = 0;
            try
            {
                hundredths = StringToInt(entry->second);
            }
            catch (int)
            {
                // A value that is no number leaves the speed it had.
                continue;
            }
            if (hundredths <= kSlowestRefused)
            {
                Vesk::OutputDebug(u"%s: the %s %s of %d hundredths would never bring the vehicle back; "
                                  u"the default stays\n",
                                  WidenString(fileName).c_str(), kKindNames[kind], attribute.c_str(),
                                  static_cast<int>(hundredths));
                continue;
            }
            table[kind] = static_cast<float>(hundredths) * kHundredth;
        }
    }
    if (parser.HasFailed())
    {
        Vesk::OutputDebug(u"The vehicle speeds %s could not be read whole (%s, line %d)\n",
                          WidenString(fileName).c_str(), parser.GetErrorText().c_str(),
                          parser.GetCurrentLineNum());
        problem.error = parser.GetErrorText();
        problem.line = parser.GetCurrentLineNum();
    }
    return problem;
}
