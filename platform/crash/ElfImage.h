// The parts of a program or library file (ELF, 64-bit, little-endian) that a stack walk needs:
// its section table, its loadable segments, its symbol tables and its build id. Every size and
// offset is checked against the file: a damaged or hostile file is refused with an error text,
// never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform
{

class ElfImage
{
public:
    struct Section
    {
        std::string name;
        std::uint32_t type = 0;
        std::uint64_t flags = 0;
        std::uint64_t address = 0;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        std::uint32_t link = 0;
    };

    struct Segment
    {
        std::uint32_t type = 0;
        std::uint64_t offset = 0;
        std::uint64_t address = 0;
        std::uint64_t fileSize = 0;
        std::uint64_t memorySize = 0;
    };

    struct Symbol
    {
        std::uint64_t value = 0;
        std::uint64_t size = 0;
        std::string name;
        std::uint8_t type = 0;
        std::uint16_t section = 0;
    };

    // Where the bytes come from: a file read piece by piece, or bytes in memory.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual std::uint64_t Size() const = 0;
        // False when the range is not all inside the source.
        virtual bool Read(std::uint64_t offset, void* out, std::size_t bytes) const = 0;
    };

    ElfImage();
    ~ElfImage();
    ElfImage(ElfImage&&) noexcept;
    ElfImage& operator=(ElfImage&&) noexcept;

    // The headers, the section names and the symbol tables (the full table, else the dynamic
    // one). False with the reason when the file is not one this machine runs or is damaged.
    bool LoadFile(const std::string& path, std::string& error);
    bool LoadBytes(const void* data, std::size_t size, std::string& error);

    // The address (as the file's headers number them) of a byte of the file in a loadable
    // segment.
    bool FileOffsetToAddress(std::uint64_t fileOffset, std::uint64_t& address) const;
    // The first section, in table order, that holds the address: its number in the table (the
    // first real section is 1) and the distance from its start. A section's end counts as its own
    // only where no other section starts. Only sections that are loaded into memory count.
    bool SectionOf(std::uint64_t address, std::uint32_t& number, std::uint64_t& offset) const;
    // The function or object symbol at or before the address that still holds it (a symbol
    // without a size holds everything up to the next one); null when there is none.
    const Symbol* SymbolAt(std::uint64_t address, std::uint64_t& displacement) const;
    // A section's bytes (at most maxBytes); false when it lies outside the file or is larger.
    bool ReadSection(const Section& section, std::vector<std::uint8_t>& out, std::uint64_t maxBytes) const;
    const Section* FindSection(const std::string& name) const;

    // Index 0 is the table's empty first entry.
    const std::vector<Section>& Sections() const { return mSections; }
    const std::vector<Segment>& Segments() const { return mSegments; }
    // Sorted by value.
    const std::vector<Symbol>& Symbols() const { return mSymbols; }
    // The bytes of the GNU build-id note; empty when the file has none.
    const std::string& BuildId() const { return mBuildId; }

private:
    bool Load(std::unique_ptr<Source> source, std::string& error);
    bool ReadHeaders(std::string& error);
    bool ReadSymbols(std::string& error);
    void ReadBuildId();

    std::unique_ptr<Source> mSource;
    std::vector<Section> mSections;
    std::vector<Segment> mSegments;
    std::vector<Symbol> mSymbols;
    std::string mBuildId;
};

// The build id's bytes as lower-case hexadecimal digits.
std::string BuildIdText(const std::string& buildId);

} // namespace Platform
