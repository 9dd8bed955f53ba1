// Demo streams played without a main loop: each record is taken where the program takes it (the
// window events by the playback, the outside results by the registry, the upload poll and the
// data blocks when they ask), and the update count goes straight on from one record's to the
// next, since the updates between them change nothing. The demo tests and the demo fuzzer share
// it; so do their kept demo files.
#pragma once

#include "framework/app/DemoFile.h"
#include "framework/app/VeskAppBase.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace Testing
{

// Plays the stream installed in the application (playingDemo set, its stream begun) to its end
// or to a close. False when a record is left that nothing takes, or one is due after endUpdate.
inline bool PlayDemoThrough(Vesk::VeskAppBase& app, int endUpdate)
{
    while (!app.shutdown)
    {
        app.PlayDemoRecords();
        if (app.shutdown)
            break;
        if (!app.DemoReadTime())
        {
            if (app.demoNeedRecord)
                break; // no record is left
            app.updateCount = app.demoNextRecordTime;
            continue;
        }
        Vesk::Buffer block;
        Platform::DWORD length = 0;
        Platform::DWORD type = 0;
        switch (app.demoCommand)
        {
        case Vesk::kDemoRegistryRead:
            app.RegistryRead("Value", &type, nullptr, &length);
            break;
        case Vesk::kDemoRegistryWrite:
            app.RegistryWriteInteger("Value", 1);
            break;
        case Vesk::kDemoUploadPoll:
            app.DemoSyncUploadPoll(0);
            break;
        case Vesk::kDemoDataBlock:
            app.DemoSyncBuffer(block);
            break;
        default:
            return false;
        }
    }
    return app.updateCount <= endUpdate &&
           (app.shutdown || app.demoBuffer.BitsLeft() < Vesk::kDemoMinRecordBits);
}

// The kept demo files of a fixture folder, by name, with their bytes.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
KeptDemoFiles(const std::filesystem::path& folder)
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
                           std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                                     std::istreambuf_iterator<char>()));
    }
    return files;
}

} // namespace Testing
