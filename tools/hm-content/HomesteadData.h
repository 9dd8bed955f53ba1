// The homestead's data files that the generator makes from content/homestead/ and
// content/particles/: the recipe table (properties\buildings.xml), the vehicle speeds
// (properties\bikes.xml), one spline file per track, and the particle presets, which the preset
// tool hm-particles makes from their descriptions. All of them go into data.pak.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Generator
{

struct DataFile
{
    std::string name;   // as the program opens it, '\' between folders
    std::string recipe; // everything the file is made from
    std::function<bool(const std::string& path, std::string& error)> make;
};

// The files, or false with the reason (naming the source file and line) when a source is wrong.
bool HomesteadDataFiles(const std::string& contentFolder, std::vector<DataFile>& out, std::string& error);

} // namespace Generator
