// The level files the generator makes from the level plan and the hints (content/levels/):
// properties\globals.xml, properties\level01.xml to level60.xml and properties\hints.xml, which
// go into data.pak; hints.xml also lies loose beside the programs, since the game reads it before
// it adds any archive. The hints' texts join the string table as "HINT <id>".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Generator
{

struct LevelFile
{
    std::string name; // as the program opens it, '\' between folders
    std::string text;
    bool loose = false; // also installed loose
};

// The files and the hint texts (key, text), or false with the reason naming the source file and
// line.
bool LevelFiles(const std::string& contentFolder, std::vector<LevelFile>& files,
                std::vector<std::pair<std::string, std::string>>& hintTexts, std::string& error);

} // namespace Generator
