// A table of one record per character code, kept in pages of 256 codes that are made when a
// record of theirs is first written. A font of a few hundred characters in the 16-bit code space
// holds the pages of its characters only, not 65536 records a layer; a code of a page never
// written reads as a default record.
#pragma once

#include <cstddef>
#include <vector>

namespace Vesk
{

template <typename Record> class CharTable
{
public:
    static constexpr std::size_t kPageBits = 8;
    static constexpr std::size_t kPageSize = std::size_t(1) << kPageBits;

    CharTable() = default;
    // A table of that many codes, none written.
    explicit CharTable(std::size_t size) : mSize(size), mPages((size + kPageSize - 1) / kPageSize) {}

    // The number of codes, written or not.
    std::size_t size() const { return mSize; }

    // The record of a code below size(), to write: its page is made when it has none.
    Record& operator[](std::size_t code)
    {
        std::vector<Record>& page = mPages[code >> kPageBits];
        if (page.empty())
            page.resize(kPageSize);
        return page[code & (kPageSize - 1)];
    }
    // The record of a code below size(), to read: the default record where its page was never
    // written. Reading makes no page.
    const Record& operator[](std::size_t code) const
    {
        const std::vector<Record>& page = mPages[code >> kPageBits];
        return page.empty() ? Default() : page[code & (kPageSize - 1)];
    }

    // Calls visit(code, record) for every code below `limit` (and size()) of a written page, in
    // code order; the codes of the other pages all hold the default record.
    template <typename Visit> void ForEachWritten(std::size_t limit, Visit&& visit) const
    {
        const std::size_t end = limit < mSize ? limit : mSize;
        for (std::size_t p = 0; p < mPages.size(); ++p)
        {
            const std::vector<Record>& page = mPages[p];
            for (std::size_t i = 0; i < page.size() && p * kPageSize + i < end; ++i)
                visit(p * kPageSize + i, page[i]);
        }
    }

    static const Record& Default()
    {
        static const Record record{};
        return record;
    }

private:
    std::size_t mSize = 0;
    std::vector<std::vector<Record>> mPages;
};

} // namespace Vesk
