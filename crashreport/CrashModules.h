// The modules of a faulting process, from the memory map its capture carries: which file holds
// an address, and that file's headers and symbols (each file read once per capture).
#pragma once

#include "crashreport/CrashCapture.h"
#include "platform/crash/ElfImage.h"

#include <cstdint>
#include <string>

namespace CrashModules
{

// The file that the address was mapped from, the address as that file's headers number it, and
// the file read; false for an address in no file, or a file that cannot be read.
bool Find(const CrashCapture::Fault* fault, std::uint64_t address, std::string& path,
          std::uint64_t& fileAddress, const Platform::ElfImage*& image);
// The program's or a library's file, read once; null when it cannot be read.
const Platform::ElfImage* Image(const std::string& path);
// Forgets the files read.
void Forget();

} // namespace CrashModules
