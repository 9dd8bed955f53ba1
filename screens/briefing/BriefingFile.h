// BriefingFile: the row of pictures a level's briefing shows, read from properties\brief<NN>.xml.
// The file is lenient: only the start tags of the root's direct children count ("image" appends
// a picture, "noarrow" takes the arrow after the latest one away, anything else is skipped), and
// names are compared in any case. A missing or damaged file gives the entries read before the
// damage (none for a missing one): a briefing without pictures is still a briefing.
#pragma once

#include "engine/core/String.h"

#include <string>
#include <vector>

struct BriefingFileEntry
{
    // The picture's name below the help pictures' folder, as written; empty when the entry
    // named none, or named one outside the data root (it then shows no picture).
    String file;
    bool arrowAfter = true;
};

// "properties\brief07.xml" for level 7, "properties\brief12.xml" for level 12.
std::string BriefingFileName(int levelNumber);

// Whether a picture name may be read: below the help folder, with no ".." anywhere in it, never
// from a root or a drive ("\x", "/x", "C:x").
bool IsSafeBriefingPicture(const String& name);

// The entries of the file, in file order.
std::vector<BriefingFileEntry> ReadBriefingFile(const std::string& path);
