// The ELF reader: every field read one by one, little-endian, each range checked against the
// source before it is read.
#include "platform/crash/ElfImage.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{

namespace
{

// Turns the bytes of a program or library file into lookup tables for addresses, symbols and
// section contents. Loading puts a file descriptor or a private copy of memory behind one source
// interface, then reads the headers, the symbols and the build id in that order, since the last
// two find their data through the section table. A failure in the headers or symbols empties the
// tables, while a missing build id is no failure. The lookups afterwards work on the tables alone;
// only section contents go back to the source, which therefore stays open as long as the image
// holds it.
constexpr std::uint64_t kHeaderBytes = 64;
constexpr std::uint64_t kSectionHeaderBytes = 64;
constexpr std::uint64_t kProgramHeaderBytes = 56;
constexpr std::uint64_t kSymbolBytes = 24;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint16_t kExtendedNumbering = 0xFFFF; // SHN_XINDEX
// Section indexes in a symbol from here up are special values, such as the one for absolute
// symbols, not places in the section table.
constexpr std::uint16_t kFirstReservedIndex = 0xFF00;
constexpr std::uint32_t kSectionSymbolTable = 2;
constexpr std::uint32_t kSectionNote = 7;
constexpr std::uint32_t kSectionNoBits = 8;
constexpr std::uint32_t kSectionDynamicSymbols = 11;
constexpr std::uint64_t kSectionFlagAlloc = 0x2;
constexpr std::uint32_t kSegmentLoad = 1;
constexpr std::uint8_t kSymbolObject = 1;
constexpr std::uint8_t kSymbolFunction = 2;
constexpr std::uint8_t kSymbolIndirectFunction = 10;
constexpr std::uint32_t kNoteBuildId = 3;
// Limits well above any real file, so that a hostile header cannot make the reader allocate
// without end.
constexpr std::uint64_t kMaxSections = 1 << 20;
constexpr std::uint64_t kMaxSegments = 1 << 16;
// Caps a single table or section at 512 MiB. RangeFits applies it too, so a larger maxBytes passed
// to ReadSection does not lift it.
constexpr std::uint64_t kMaxTableBytes = 512ull << 20;
constexpr std::size_t kMaxNameBytes = 4096;
constexpr std::uint64_t kMaxNoteBytes = 1 << 16;

// Copies the bytes on construction, so the caller's buffer may be released once LoadBytes returns.
class MemorySource : public ElfImage::Source
{
public:
    MemorySource(const void* data, std::size_t size)
        : mBytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size)
    {
    }
    std::uint64_t Size() const override { return mBytes.size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t bytes) const override
    {
        // Compares by subtraction because offset + bytes could wrap round to a small number and
        // pass; the first test keeps the subtraction from going below zero.
        if (offset > mBytes.size() || bytes > mBytes.size() - offset)
            return false;
        if (bytes != 0)
            std::memcpy(out, mBytes.data() + offset, bytes);
        return true;
    }

private:
    std::vector<std::uint8_t> mBytes;
};

// Owns the descriptor and closes it when destroyed. Copying is forbidden because two copies would
// close the same descriptor twice.
class FileSource : public ElfImage::Source
{
public:
    explicit FileSource(int fd, std::uint64_t size) : mFd(fd), mSize(size) {}
    ~FileSource() override { ::close(mFd); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::uint64_t Size() const override { return mSize; }
    bool Read(std::uint64_t offset, void* out, std::size_t bytes) const override
    {
        if (offset > mSize || bytes > mSize - offset)
            return false;
        auto* target = static_cast<char*>(out);
        std::size_t done = 0;
        // pread may deliver less than was asked, so the loop goes on from where it stopped. A
        // result of 0 before the range is full means the file has become shorter than the size
        // taken at opening, and counts as failure.
        while (done < bytes)
        {
            const ssize_t got = ::pread(mFd, target + done, bytes - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int mFd;
    std::uint64_t mSize;
};

// Assembles a little-endian number byte by byte, so neither alignment nor the host's byte order
// matters: the bytes 34 12 (hex) with width 2 give 0x1234. It checks no bounds: the caller must
// hold at + width bytes, and width may be at most 8.
std::uint64_t Field(const std::uint8_t* bytes, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    return value;
}

// A range [offset, offset + count * each) that lies inside the source.
bool RangeFits(const ElfImage::Source& source, std::uint64_t offset, std::uint64_t count, std::uint64_t each)
{
    // Dividing the limit first keeps count * each from overflowing. For 24-byte symbols, 536870912
    // / 24 allows at most 22369621 entries.
    if (each != 0 && count > kMaxTableBytes / each)
        return false;
    const std::uint64_t bytes = count * each;
    return offset <= source.Size() && bytes <= source.Size() - offset;
}

// The name ends at its zero byte, at the table's end or after kMaxNameBytes, whichever comes
// first, so an unterminated table cannot lead the read outside. An index past the table gives an
// empty name.
std::string NameAt(const std::vector<std::uint8_t>& table, std::uint64_t index)
{
    if (index >= table.size())
        return std::string();
    const auto* start = reinterpret_cast<const char*>(table.data() + index);
    const std::size_t limit = std::min<std::size_t>(table.size() - index, kMaxNameBytes);
    return std::string(start, strnlen(start, limit));
}

// Leaves out section, file and thread-local symbols, whose values do not name a place in code or
// data. An indirect function counts because its symbol points at its resolver, which is code.
bool IsCodeOrData(std::uint8_t type)
{
    return type == kSymbolFunction || type == kSymbolObject || type == kSymbolIndirectFunction;
}

} // namespace

ElfImage::ElfImage() = default;
ElfImage::~ElfImage() = default;
// The source moves along with the tables, so an image moved from has no source to read sections
// with until it is loaded again.
ElfImage::ElfImage(ElfImage&&) noexcept = default;
ElfImage& ElfImage::operator=(ElfImage&&) noexcept = default;

bool ElfImage::LoadFile(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot open " + path;
        return false;
    }
    struct stat info = {};
    // A directory can be opened for reading as well, and only a regular file has a size that
    // bounds the reads. Until the FileSource below exists, the descriptor must be closed by hand
    // on failure.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        error = path + " is not a file";
        return false;
    }
    return Load(std::make_unique<FileSource>(fd, static_cast<std::uint64_t>(info.st_size)), error);
}

bool ElfImage::LoadBytes(const void* data, std::size_t size, std::string& error)
{
    return Load(std::make_unique<MemorySource>(data, size), error);
}

// Replaces whatever was loaded before, so pointers into the old sections or symbols end here. The
// build id is cleared before reading and filled only after success, which is why the failure
// branch need not clear it again.
bool ElfImage::Load(std::unique_ptr<Source> source, std::string& error)
{
    mSource = std::move(source);
    mSections.clear();
    mSegments.clear();
    mSymbols.clear();
    mBuildId.clear();
    if (!ReadHeaders(error) || !ReadSymbols(error))
    {
        mSections.clear();
        mSegments.clear();
        mSymbols.clear();
        return false;
    }
    ReadBuildId();
    return true;
}

// Reads the section table before the segments. A file without either table is still accepted and
// just leaves that list empty; a table that is announced but does not fit refuses the file.
bool ElfImage::ReadHeaders(std::string& error)
{
    std::uint8_t header[kHeaderBytes];
    // The literal is split after \x7F because the E that follows is a hexadecimal digit and would
    // be taken into the escape.
    if (!mSource->Read(0, header, sizeof header) || std::memcmp(header,
                                                                "\x7F"
                                                                "ELF",
                                                                4) != 0)
    {
        error = "not an ELF file";
        return false;
    }
    if (header[4] != kClass64 || header[5] != kLittleEndian)
    {
        error = "not a 64-bit little-endian ELF file";
        return false;
    }
    const std::uint64_t programOffset = Field(header, 32, 8);
    const std::uint64_t sectionOffset = Field(header, 40, 8);
    const std::uint64_t programEntryBytes = Field(header, 54, 2);
    std::uint64_t programCount = Field(header, 56, 2);
    const std::uint64_t sectionEntryBytes = Field(header, 58, 2);
    std::uint64_t sectionCount = Field(header, 60, 2);
    std::uint64_t namesIndex = Field(header, 62, 2);

    // Entries larger than the known 64 bytes are accepted: the file's own entry size is the
    // stride, and only the known start of each entry is read.
    if (sectionOffset != 0 && sectionEntryBytes < kSectionHeaderBytes)
    {
        error = "bad section header size";
        return false;
    }
    // With many sections the counts live in the first section header.
    if (sectionOffset != 0 && (sectionCount == 0 || namesIndex == kExtendedNumbering))
    {
        std::uint8_t first[kSectionHeaderBytes];
        if (!mSource->Read(sectionOffset, first, sizeof first))
        {
            error = "section table outside the file";
            return false;
        }
        // The 16-bit count in the file header cannot express a large table: with 70000 sections it
        // holds 0 and the first entry's size field holds 70000. The limit check must therefore
        // come after this step, and before the resize.
        if (sectionCount == 0)
            sectionCount = Field(first, 32, 8);
        if (namesIndex == kExtendedNumbering)
            namesIndex = Field(first, 40, 4);
    }
    if (sectionCount > kMaxSections || !RangeFits(*mSource, sectionOffset, sectionCount, sectionEntryBytes))
    {
        error = "section table outside the file";
        return false;
    }
    mSections.resize(sectionOffset != 0 ? sectionCount : 0);
    // Names wait until all entries are read, because the section that holds them is itself in the
    // table, often near its end.
    std::vector<std::uint32_t> nameOffsets(mSections.size());
    for (std::size_t i = 0; i < mSections.size(); ++i)
    {
        std::uint8_t entry[kSectionHeaderBytes];
        if (!mSource->Read(sectionOffset + i * sectionEntryBytes, entry, sizeof entry))
        {
            error = "section table outside the file";
            return false;
        }
        Section& section = mSections[i];
        nameOffsets[i] = static_cast<std::uint32_t>(Field(entry, 0, 4));
        section.type = static_cast<std::uint32_t>(Field(entry, 4, 4));
        section.flags = Field(entry, 8, 8);
        section.address = Field(entry, 16, 8);
        section.offset = Field(entry, 24, 8);
        section.size = Field(entry, 32, 8);
        section.link = static_cast<std::uint32_t>(Field(entry, 40, 4));
    }
    // Index 0 means the file has no name table. An unreadable one is tolerated: the names stay
    // empty, FindSection finds nothing by a real name, and lookups by address or type still work.
    if (namesIndex != 0 && namesIndex < mSections.size())
    {
        std::vector<std::uint8_t> names;
        if (ReadSection(mSections[namesIndex], names, kMaxTableBytes))
        {
            for (std::size_t i = 0; i < mSections.size(); ++i)
                mSections[i].name = NameAt(names, nameOffsets[i]);
        }
    }

    if (programOffset != 0 && programCount != 0)
    {
        if (programEntryBytes < kProgramHeaderBytes || programCount > kMaxSegments ||
            !RangeFits(*mSource, programOffset, programCount, programEntryBytes))
        {
            error = "program header table outside the file";
            return false;
        }
        for (std::uint64_t i = 0; i < programCount; ++i)
        {
            std::uint8_t entry[kProgramHeaderBytes];
            if (!mSource->Read(programOffset + i * programEntryBytes, entry, sizeof entry))
            {
                error = "program header table outside the file";
                return false;
            }
            Segment segment;
            segment.type = static_cast<std::uint32_t>(Field(entry, 0, 4));
            segment.offset = Field(entry, 8, 8);
            segment.address = Field(entry, 16, 8);
            segment.fileSize = Field(entry, 32, 8);
            segment.memorySize = Field(entry, 40, 8);
            mSegments.push_back(segment);
        }
    }
    return true;
}

// Finds tables by section type, not by name, so it works without section names. A symbol table
// whose string table cannot be read is skipped, whereas one that itself lies outside the file
// refuses the whole load.
bool ElfImage::ReadSymbols(std::string& error)
{
    // The full table where the file keeps it; a stripped file still has its dynamic one.
    for (std::uint32_t wanted : {kSectionSymbolTable, kSectionDynamicSymbols})
    {
        for (const Section& table : mSections)
        {
            // For a symbol table, link is the number of the section that holds its names; it comes
            // from the file and must be checked before it is used as an index.
            if (table.type != wanted || table.link >= mSections.size())
                continue;
            std::vector<std::uint8_t> strings;
            if (!ReadSection(mSections[table.link], strings, kMaxTableBytes))
                continue;
            // Rounds down, so a partial entry at the end is ignored: 100 bytes give 4 entries, 96
            // bytes.
            const std::uint64_t count = table.size / kSymbolBytes;
            if (!RangeFits(*mSource, table.offset, count, kSymbolBytes))
            {
                error = "symbol table outside the file";
                return false;
            }
            std::vector<std::uint8_t> entries(count * kSymbolBytes);
            if (count != 0 && !mSource->Read(table.offset, entries.data(), entries.size()))
            {
                error = "symbol table outside the file";
                return false;
            }
            for (std::uint64_t i = 0; i < count; ++i)
            {
                const std::uint8_t* entry = entries.data() + i * kSymbolBytes;
                Symbol symbol;
                // The low four bits are the type and the high four the binding: 0x12 is a global
                // (1) function (2).
                symbol.type = entry[4] & 0xF;
                symbol.section = static_cast<std::uint16_t>(Field(entry, 6, 2));
                symbol.value = Field(entry, 8, 8);
                symbol.size = Field(entry, 16, 8);
                // Section 0 marks a symbol defined in another file. Such imports, symbols with
                // reserved indexes and those with value 0 give no address to look up.
                if (!IsCodeOrData(symbol.type) || symbol.section == 0 ||
                    symbol.section >= kFirstReservedIndex || symbol.value == 0)
                    continue;
                symbol.name = NameAt(strings, Field(entry, 0, 4));
                if (!symbol.name.empty())
                    mSymbols.push_back(std::move(symbol));
            }
        }
        // The dynamic table is read only when the full one yielded no usable symbol, so the two
        // are never mixed and names are not doubled.
        if (!mSymbols.empty())
            break;
    }
    // Equal values keep the table's order: the first name given to an address wins.
    std::stable_sort(mSymbols.begin(), mSymbols.end(),
                     [](const Symbol& a, const Symbol& b) { return a.value < b.value; });
    return true;
}

// Walks the records of each note section: three 4-byte numbers (name length, description length,
// type), then the name and the description, each padded to 4 bytes. The first matching note wins.
// A record that does not fit ends only its own section, and the search goes on in the next.
void ElfImage::ReadBuildId()
{
    for (const Section& section : mSections)
    {
        if (section.type != kSectionNote)
            continue;
        std::vector<std::uint8_t> notes;
        if (!ReadSection(section, notes, kMaxNoteBytes))
            continue;
        std::size_t at = 0;
        // The offset never passes the end, because each step is checked before it is added, so
        // this unsigned subtraction cannot wrap.
        while (notes.size() - at >= 12)
        {
            const std::uint64_t nameBytes = Field(notes.data(), at, 4);
            const std::uint64_t descBytes = Field(notes.data(), at + 4, 4);
            const std::uint64_t type = Field(notes.data(), at + 8, 4);
            at += 12;
            // Rounds up to a multiple of 4: 5 becomes 8 and 20 stays 20. The sum is made in 64
            // bits, so a length close to the 32-bit maximum cannot wrap to a small one.
            const std::uint64_t namePadded = (nameBytes + 3) & ~std::uint64_t{3};
            const std::uint64_t descPadded = (descBytes + 3) & ~std::uint64_t{3};
            if (namePadded > notes.size() - at || descPadded > notes.size() - at - namePadded)
                break;
            // The length of 4 counts the terminating zero, and the comparison includes it.
            const bool gnu = nameBytes == 4 && std::memcmp(notes.data() + at, "GNU", 4) == 0;
            if (gnu && type == kNoteBuildId)
            {
                // Takes the unpadded length, so padding bytes do not become part of the id. With a
                // 20-byte id the record is 12 + 4 + 20 = 36 bytes.
                mBuildId.assign(reinterpret_cast<const char*>(notes.data() + at + namePadded), descBytes);
                return;
            }
            at += namePadded + descPadded;
        }
    }
}

// Needs a loaded image, as it reads through the source. A section without bits is refused because
// its size describes memory, not bytes in the file. The contents of out count only when the result
// is true.
bool ElfImage::ReadSection(const Section& section, std::vector<std::uint8_t>& out,
                           std::uint64_t maxBytes) const
{
    out.clear();
    if (section.type == kSectionNoBits || section.size > maxBytes ||
        !RangeFits(*mSource, section.offset, section.size, 1))
        return false;
    // The size comes from the file, so it must have passed the checks above before it decides an
    // allocation.
    out.resize(section.size);
    return section.size == 0 || mSource->Read(section.offset, out.data(), out.size());
}

// Returns the first match in table order. The pointer leads into the image's own table and holds
// only until the next load.
const ElfImage::Section* ElfImage::FindSection(const std::string& name) const
{
    for (const Section& section : mSections)
    {
        if (section.name == name)
            return &section;
    }
    return nullptr;
}

// Goes by fileSize, not memorySize, since the zero-filled tail of a segment has no bytes in the
// file. With a segment at offset 0x1000 and address 0x401000, file offset 0x1234 gives 0x401234.
// When no segment matches, address is left as it was.
bool ElfImage::FileOffsetToAddress(std::uint64_t fileOffset, std::uint64_t& address) const
{
    for (const Segment& segment : mSegments)
    {
        if (segment.type == kSegmentLoad && fileOffset >= segment.offset &&
            fileOffset - segment.offset < segment.fileSize)
        {
            address = segment.address + (fileOffset - segment.offset);
            return true;
        }
    }
    return false;
}

bool ElfImage::SectionOf(std::uint64_t address, std::uint32_t& number, std::uint64_t& offset) const
{
    // The sections of a file sit end to end: an address at the end of one is the start of the
    // next, and belongs to that one. The end itself counts only where no section starts there.
    for (bool endIncluded : {false, true})
    {
        // With one section at 0x1000 of size 0x100 and the next at 0x1100, address 0x1100 is found
        // in the first pass as the second section, offset 0. If the next began at 0x1200, only the
        // second pass would match, giving the first section with offset 0x100.
        for (std::size_t i = 1; i < mSections.size(); ++i)
        {
            const Section& section = mSections[i];
            // Sections at address 0 have no place in memory assigned and are passed over. The last
            // test also keeps the subtraction below from wrapping.
            if ((section.flags & kSectionFlagAlloc) == 0 || section.address == 0 || address < section.address)
                continue;
            const std::uint64_t distance = address - section.address;
            if (distance < section.size || (endIncluded && distance == section.size))
            {
                number = static_cast<std::uint32_t>(i);
                offset = distance;
                return true;
            }
        }
    }
    return false;
}

// Relies on the order made by ReadSymbols. Only symbols at the nearest value are tried: an address
// past the end of all of them gives null, even if a longer symbol that starts earlier would cover
// it. The pointer holds until the next load, and displacement is set only on success.
const ElfImage::Symbol* ElfImage::SymbolAt(std::uint64_t address, std::uint64_t& displacement) const
{
    // Finds the first symbol above the address, so the one before it has the nearest value at or
    // below. If even the first symbol lies above, there is nothing to return.
    auto after =
        std::upper_bound(mSymbols.begin(), mSymbols.end(), address,
                         [](std::uint64_t value, const Symbol& symbol) { return value < symbol.value; });
    if (after == mSymbols.begin())
        return nullptr;
    // Among the symbols at the nearest value, the one that holds the address; a sized symbol
    // that ends before it does not.
    const std::uint64_t value = std::prev(after)->value;
    const Symbol* found = nullptr;
    // Walks backwards and lets later matches overwrite, so the earliest in table order wins. With
    // A of size 0x20 and then B of size 0x40, both at 0x1000, address 0x1010 gives A and 0x1030
    // gives B.
    for (auto it = std::prev(after);; --it)
    {
        if (it->value != value)
            break;
        if (it->size == 0 || address - it->value < it->size)
            found = &*it;
        if (it == mSymbols.begin())
            break;
    }
    if (found == nullptr)
        return nullptr;
    displacement = address - found->value;
    return found;
}

std::string BuildIdText(const std::string& buildId)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    // The bytes are taken as unsigned: a signed char of 0x80 or more would be negative, and so
    // would the index into the digits. Each byte gives two digits, so 0x0F becomes "0f".
    for (unsigned char byte : buildId)
    {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

} // namespace Platform
