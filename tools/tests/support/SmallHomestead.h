// The homestead's sources of a small content set: two recipes, the five vehicles, a hare track and
// a coin track, one preset, their prices and the program's tables for them (no frame rules: they
// name packs, which each set has of its own). The generator and the validator want them in every
// set.
#pragma once

#include <functional>
#include <string>

namespace Testing
{

inline constexpr const char* kSmallHareTrack =
    "Data\\Images\\BrownHare\\track11.xml\topen\t24\t370,650 392,588 418,532 455,494 497,468\n";
inline constexpr const char* kSmallCoinTrack =
    "Data\\Images\\coin_track.xml\topen\t24\t600,300 262,470 150,540 93,572\n";

// Writes each source through `write` (a name below the content folder, its text).
inline void WriteSmallHomestead(const std::function<void(const std::string&, const std::string&)>& write)
{
    write("homestead/recipes.tsv", "windmill\t4\tgrain\nbakery\t6\tflour water\n");
    write("homestead/vehicles.tsv",
          "bike\t50\t60\nscooter\t70\t80\nmotorcycle\t90\t100\nminitruck\t110\t120\ntruck\t130\t140\n");
    write("homestead/tracks.tsv", std::string(kSmallHareTrack) + kSmallCoinTrack);
    write("particles/coin.txt", "cell = 0\nrate = 20\nlife = 0.5 1\n");
    write("text/prices.tsv", "bread\t0 35\nhenegg\t0 15\ngrainfield\t60 0\n");
    write("tables/building-kinds.tsv", "windmill\twindmill\t2 3\t-\nbakery\tbakery\t2\tbread\n");
    write("tables/recipe-inputs.tsv",
          "grain\tfield:grainfield\t1 2 3\nwater\t-\t1 2 3\nflour\tmade:windmill\t2 3\n");
    write("tables/field-feeds.tsv", "grainfield\thenegg\n");
    write("tables/price-keys.txt", "bread\tsell\nhenegg\tsell\ngrainfield\tbuy\n");
    write("tables/particle-presets.txt", "Data\\Particles\\coin.psi\n");
    write("tables/track-files.tsv",
          "Data\\Images\\BrownHare\\track11.xml\thare\nData\\Images\\coin_track.xml\tends-at 93,572\n");
    write("tables/frame-rules.tsv", "");
    write("tables/hint-ids.txt", "40\n");
}

} // namespace Testing
