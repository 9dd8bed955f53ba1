// For fuzz targets whose reader takes a file name: the input's bytes written to a file of this
// process, one name per target.
#pragma once

#include "platform/system/Threads.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The file's path, or an empty text when it could not be written.
inline std::string WriteFuzzInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = "/tmp/hm-fuzz-" + std::to_string(Platform::GetCurrentProcessId()) + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return std::string();
    bool written = std::fwrite(data, 1, size, file) == size;
    written = std::fclose(file) == 0 && written;
    return written ? path : std::string();
}
