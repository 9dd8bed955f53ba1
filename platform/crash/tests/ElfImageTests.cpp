// The program-file reader on this very program (its sections, symbols, build id and source
// lines), on damaged copies of it, and on the malformed files kept from fuzzing; and the
// undecorating of symbol names.
#include "platform/crash/Demangle.h"
#include "platform/crash/DwarfLines.h"
#include "platform/crash/ElfImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Checks what the ELF reader, the line reader and the undecorator answer for known input.
// MarkedForLines is the probe: kept out of line so that it has an address and a symbol of its own,
// and marked by a comment that a test searches for in this source. FileAddressOf turns its
// run-time address into the file's address, which the OwnProgramTest tests look up in the image
// loaded by SetUp. The other tests feed byte buffers to LoadBytes, or names to the undecorator.
__attribute__((noinline)) int MarkedForLines(int value)
{
    return value * 5 + 2; // marked: the line of this function
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// This program's file address of a function of it, from the memory map.
bool FileAddressOf(const Platform::ElfImage& image, const void* function, std::uint64_t& address)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto target = reinterpret_cast<std::uint64_t>(function);
    while (std::getline(maps, line))
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t offset = 0;
        // The permissions are skipped and not counted, hence three values. A function at 0x401136
        // in a mapping 401000-402000 with offset 0x1000 lies at 0x136 + 0x1000 = 0x1136 in the
        // file; the image then turns that offset into an address.
        if (std::sscanf(line.c_str(), "%lx-%lx %*s %lx", &start, &end, &offset) == 3 && target >= start &&
            target < end)
            return image.FileOffsetToAddress(target - start + offset, address);
    }
    return false;
}

// Loads the running program anew for each test. The fatal assertion in SetUp keeps a test's body
// from running on an image that did not load.
class OwnProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(mImage.LoadFile("/proc/self/exe", error)) << error;
    }
    Platform::ElfImage mImage;
};

TEST_F(OwnProgramTest, FindsItsOwnFunctionBySectionAndSymbol)
{
    const Platform::ElfImage::Section* text = mImage.FindSection(".text");
    ASSERT_NE(text, nullptr);
    std::uint64_t address = 0;
    ASSERT_TRUE(FileAddressOf(mImage, reinterpret_cast<const void*>(&MarkedForLines), address));
    std::uint32_t number = 0;
    std::uint64_t offset = 0;
    ASSERT_TRUE(mImage.SectionOf(address, number, offset));
    // Compares addresses, not contents: FindSection must point into the same storage that
    // Sections() gives, and SectionOf's number must be an index into it.
    EXPECT_EQ(&mImage.Sections()[number], text);
    EXPECT_EQ(offset, address - text->address);
    // A section's own start is its, at offset 0.
    ASSERT_TRUE(mImage.SectionOf(text->address, number, offset));
    EXPECT_EQ(&mImage.Sections()[number], text);
    EXPECT_EQ(offset, 0u);

    // Starts at a value other than the expected 1, so that a lookup which leaves it untouched
    // fails the test.
    std::uint64_t displacement = 99;
    const Platform::ElfImage::Symbol* symbol = mImage.SymbolAt(address + 1, displacement);
    ASSERT_NE(symbol, nullptr);
    // The symbol's name is the decorated one, so the plain name is only searched for within it.
    EXPECT_NE(symbol->name.find("MarkedForLines"), std::string::npos) << symbol->name;
    EXPECT_EQ(displacement, 1u);
    EXPECT_EQ(mImage.SymbolAt(1, displacement), nullptr);
}

TEST_F(OwnProgramTest, CarriesABuildIdAndSourceLines)
{
    EXPECT_GE(mImage.BuildId().size(), 8u);
    // Two lower-case digits for each byte, with the leading zero kept.
    EXPECT_EQ(Platform::BuildIdText(std::string("\x01\xAB", 2)), "01ab");

    std::vector<Platform::LineRow> rows;
    std::string error;
    ASSERT_TRUE(Platform::ReadLineRows(mImage, rows, error)) << error;
    std::uint64_t address = 0;
    ASSERT_TRUE(FileAddressOf(mImage, reinterpret_cast<const void*>(&MarkedForLines), address));
    int markedLine = 0;
    {
        std::ifstream source(std::filesystem::path(HM_SOURCE_DIR) / "platform/crash/tests/ElfImageTests.cpp");
        std::string line;
        for (int number = 1; std::getline(source, line); ++number)
        {
            // The line making this search contains the marker text too; leaving out lines with a
            // find call keeps only the marked function's line.
            if (line.find("// marked: the line") != std::string::npos &&
                line.find("find(") == std::string::npos)
                markedLine = number;
        }
    }
    bool found = false;
    for (const Platform::LineRow& row : rows)
    {
        // The right line number is not enough: the row must also fall within the first 64 bytes
        // from the function's start.
        if (row.file.find("ElfImageTests.cpp") != std::string::npos && row.line == markedLine &&
            row.address >= address && row.address < address + 64)
            found = true;
    }
    EXPECT_TRUE(found) << "no row for line " << markedLine;
}

// Damaged copies of the program's file: each is refused or read, and never read past its end.
TEST_F(OwnProgramTest, DamagedCopiesAreRefusedOrReadSafely)
{
    // readlink writes no terminator. The zeroed buffer, with its last byte held back, supplies it.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::vector<std::uint8_t> original = ReadBytes(self);
    ASSERT_GT(original.size(), 4096u);
    // One change to the file: `bytes` overwrite what is at `at`, and a `cutTo` other than 0
    // shortens the file. Where `refused` is false, loading may succeed or fail, and the test only
    // requires that the calls return.
    struct Damage
    {
        const char* what;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
        std::size_t cutTo;
        bool refused;
    };
    // The 64-bit ELF header holds the section table's file offset in the 8 bytes at 40.
    const std::uint64_t sectionTable = [&] {
        std::uint64_t value = 0;
        std::memcpy(&value, original.data() + 40, 8);
        return value;
    }();
    // The offsets are fields of the ELF header, so they lie within its first 64 bytes. The cut at
    // sectionTable + 10 leaves the table's offset inside the file, but not a whole first entry.
    const std::vector<Damage> damages = {
        {"cut inside the header", 0, {}, 20, true},
        {"wrong magic", 1, {'X'}, 0, true},
        {"32-bit class", 4, {1}, 0, true},
        {"big-endian", 5, {2}, 0, true},
        {"section table past the end", 40, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 0, true},
        {"section entries too small", 58, {8, 0}, 0, true},
        {"program headers past the end", 32, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 0, true},
        {"huge section count through the first entry", 60, {0, 0}, 0, false},
        {"cut before the section table", 0, {}, static_cast<std::size_t>(sectionTable) + 10, true},
        {"names table index out of range", 62, {0xFE, 0xFF}, 0, false},
    };
    for (const Damage& damage : damages)
    {
        std::vector<std::uint8_t> bytes = original;
        // No row both cuts and overwrites, so the writes below stay inside the buffer, whose size
        // was checked above.
        if (damage.cutTo != 0)
            bytes.resize(damage.cutTo);
        for (std::size_t i = 0; i < damage.bytes.size(); ++i)
            bytes[damage.at + i] = damage.bytes[i];
        Platform::ElfImage image;
        std::string error;
        const bool read = image.LoadBytes(bytes.data(), bytes.size(), error);
        if (damage.refused)
        {
            EXPECT_FALSE(read) << damage.what;
            EXPECT_FALSE(error.empty()) << damage.what;
        }
        // Asked even after a refused load: an image that failed to load must still take lookups.
        // The answers are ignored.
        std::uint32_t number = 0;
        std::uint64_t offset = 0;
        std::uint64_t displacement = 0;
        image.SectionOf(0x1000, number, offset);
        image.SymbolAt(0x1000, displacement);
        std::vector<Platform::LineRow> rows;
        Platform::ReadLineRows(image, rows, error);
    }
}

TEST(ElfFixturesTest, MalformedFilesAreRefusedOrReadSafely)
{
    const std::filesystem::path folder =
        std::filesystem::path(HM_SOURCE_DIR) / "platform/crash/tests/fixtures/elf";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
        Platform::ElfImage image;
        std::string error;
        if (image.LoadBytes(bytes.data(), bytes.size(), error))
        {
            std::uint32_t number = 0;
            std::uint64_t offset = 0;
            std::uint64_t displacement = 0;
            // The symbols' values come from the malformed file itself, so they drive the lookups
            // with whatever addresses it holds.
            for (const Platform::ElfImage::Symbol& symbol : image.Symbols())
            {
                image.SectionOf(symbol.value, number, offset);
                image.SymbolAt(symbol.value, displacement);
            }
            std::vector<Platform::LineRow> rows;
            Platform::ReadLineRows(image, rows, error);
        }
        else
        {
            EXPECT_FALSE(error.empty()) << entry.path();
        }
        ++files;
    }
    // Without this, an empty folder would pass with nothing tested.
    EXPECT_GT(files, 0);
}

TEST(ElfFixturesTest, SmallFileGivesItsSectionsSymbolsBuildIdAndLines)
{
    const std::vector<std::uint8_t> bytes =
        ReadBytes(std::filesystem::path(HM_SOURCE_DIR) / "platform/crash/tests/fixtures/elf/valid-small.elf");
    Platform::ElfImage image;
    std::string error;
    ASSERT_TRUE(image.LoadBytes(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(Platform::BuildIdText(image.BuildId()), "0001020304050607");
    std::uint32_t number = 0;
    std::uint64_t offset = 0;
    // The section starts at 0x1000, so 0x1018 gives offset 0x18.
    ASSERT_TRUE(image.SectionOf(0x1018, number, offset));
    EXPECT_EQ(image.Sections()[number].name, ".text");
    EXPECT_EQ(offset, 0x18u);
    // The end of the last code section still counts as its own: nothing starts there.
    ASSERT_TRUE(image.SectionOf(0x1040, number, offset));
    EXPECT_EQ(offset, 0x40u);
    EXPECT_FALSE(image.SectionOf(0x1041, number, offset));
    std::uint64_t displacement = 0;
    // The symbol starts at 0x1010, so 0x1014 is 4 bytes into it, while 0x100F, one byte before its
    // start, still belongs to main.
    const Platform::ElfImage::Symbol* symbol = image.SymbolAt(0x1014, displacement);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->name, "_ZN5Level6UpdateEv");
    EXPECT_EQ(displacement, 4u);
    symbol = image.SymbolAt(0x100F, displacement);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->name, "main");
    // Symbols are stricter than sections: 0x1040, which SectionOf accepted as the section's end,
    // belongs to no symbol.
    EXPECT_EQ(image.SymbolAt(0x1040, displacement), nullptr);
    std::vector<Platform::LineRow> rows;
    ASSERT_TRUE(Platform::ReadLineRows(image, rows, error));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].file, "a.cpp");
    EXPECT_EQ(rows[0].address, 0x1000u);
    EXPECT_EQ(rows[0].line, 3);
    EXPECT_EQ(rows[1].address, 0x1001u);
    EXPECT_EQ(rows[1].line, 4);
}

TEST(DemangleTest, GivesTheReadableNameCutToTheBuffer)
{
    char name[64];
    ASSERT_GT(
        Platform::UnDecorateSymbolName("_ZN4Vesk6Widget4DrawEPNS_8GraphicsE", name, sizeof name, 0x47F8), 0u);
    EXPECT_STREQ(name, "Vesk::Widget::Draw(Vesk::Graphics*)");
    // A name that is not decorated gives 0, so a caller has to fall back on the name it passed in.
    EXPECT_EQ(Platform::UnDecorateSymbolName("main", name, sizeof name, 0), 0u);
    char small[8];
    // Eight bytes hold seven characters and the terminator; the result counts the characters only.
    EXPECT_EQ(Platform::UnDecorateSymbolName("_ZN4Vesk6Widget4DrawEv", small, sizeof small, 0), 7u);
    EXPECT_STREQ(small, "Vesk::W");
}

} // namespace
