// Setting damaged files aside.
#include "platform/files/DamagedFiles.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace Platform
{

namespace
{

constexpr const char* kDamagedSuffix = ".damaged-";

} // namespace

int DamagedCopyNumber(const std::string& copyName, const std::string& fileName)
{
    const std::string prefix = fileName + kDamagedSuffix;
    // A bare "a.dat.damaged-" is refused by its length, so `digits` below holds at least one
    // character.
    if (copyName.size() <= prefix.size() || copyName.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string digits = copyName.substr(prefix.size());
    constexpr std::size_t kMaxDigits = 9;
    // Nine digits reach at most 999999999, which fits an int, so stoi cannot overflow. The digit
    // check also keeps out the signs and leading spaces that stoi would accept.
    if (digits.size() > kMaxDigits || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(digits);
}

std::string SetAsideDamagedFile(const std::string& nativePath, std::error_code& error)
{
    const std::filesystem::path file(nativePath);
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const std::string fileName = file.filename().string();
    std::vector<int> numbers;
    std::error_code listError;
    for (const auto& entry : std::filesystem::directory_iterator(folder, listError))
    {
        // 0 stands for "not a copy of this file", so other names in the folder never count towards
        // the next number.
        if (int number = DamagedCopyNumber(entry.path().filename().string(), fileName))
            numbers.push_back(number);
    }
    const int next = numbers.empty() ? 1 : *std::max_element(numbers.begin(), numbers.end()) + 1;
    const std::string aside = nativePath + kDamagedSuffix + std::to_string(next);
    std::filesystem::rename(nativePath, aside, error);
    if (error)
        return aside;
    for (int number : numbers)
    {
        // With copies 3, 4 and 7 there, `next` is 8 and the limit is 8 - 5 = 3: copy 3 goes, while
        // 4, 7 and the new 8 stay. The limit goes by number, so gaps count as copies.
        if (number <= next - kKeptDamagedCopies)
        {
            std::error_code ignored;
            std::filesystem::remove(nativePath + kDamagedSuffix + std::to_string(number), ignored);
        }
    }
    return aside;
}

} // namespace Platform
