// The words of one sound description: a family name followed by parameters, each KEY=VALUE or
// a bare flag. A value is a number, a contour ("120>150>90": values spread evenly over the
// sound and joined by straight lines) or a list ("0,4,7"). Reading a key marks it, so that a
// key nothing asked for (a misspelling) can be reported instead of being silently ignored.
#pragma once

#include "tools/hm-content/Synth.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Sound
{

class Params
{
public:
    // False with the reason for text that is not "family word word...".
    bool Parse(const std::string& text, std::string& error);

    const std::string& Family() const { return mFamily; }

    double Num(const std::string& key, double fallback);
    int Int(const std::string& key, int fallback);
    Synth::Contour Curve(const std::string& key, const Synth::Contour& fallback);
    std::vector<double> List(const std::string& key, const std::vector<double>& fallback);
    std::string Word(const std::string& key, const std::string& fallback);
    bool Flag(const std::string& key);

    // The keys and flags that were given but never read, and the values that did not read
    // as numbers.
    std::vector<std::string> Problems() const;

private:
    std::vector<double> Numbers(const std::string& key, char separator);

    std::string mFamily;
    std::map<std::string, std::string> mValues;
    std::set<std::string> mFlags;
    std::set<std::string> mRead;
    std::vector<std::string> mBadValues;
};

// Splits a description into its layers, written "layer + layer + ...".
std::vector<std::string> SplitLayers(const std::string& text);

} // namespace Sound
