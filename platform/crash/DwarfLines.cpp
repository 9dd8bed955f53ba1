// The DWARF line-number programs: each unit's header with its directories and files, then its
// state machine run to rows.
#include "platform/crash/DwarfLines.h"

#include <cstring>

namespace Platform
{

namespace
{

// A limit of 2 GiB passed to each section read.
constexpr std::uint64_t kMaxSectionBytes = 1ull << 31;
// The ELF section flag for compressed contents.
constexpr std::uint64_t kSectionCompressed = 0x800;

// DWARF's forms of the v5 directory and file entries.
enum Form : std::uint64_t
{
    kFormBlock2 = 0x03,
    kFormBlock4 = 0x04,
    kFormData2 = 0x05,
    kFormData4 = 0x06,
    kFormData8 = 0x07,
    kFormString = 0x08,
    kFormBlock = 0x09,
    kFormBlock1 = 0x0a,
    kFormData1 = 0x0b,
    kFormStrp = 0x0e,
    kFormUdata = 0x0f,
    kFormStrx = 0x1a,
    kFormData16 = 0x1e,
    kFormLineStrp = 0x1f,
    kFormStrx1 = 0x25,
    kFormStrx2 = 0x26,
    kFormStrx3 = 0x27,
    kFormStrx4 = 0x28,
};

// Content codes of the v5 entry formats. Attributes with other codes are read past and dropped.
constexpr std::uint64_t kContentPath = 1;
constexpr std::uint64_t kContentDirectory = 2;

// Only the opcodes that change the address, file or line, or make a row, are named; ReadUnit skips
// the others by their argument counts.
enum StandardOpcode : std::uint8_t
{
    kCopy = 1,
    kAdvancePc = 2,
    kAdvanceLine = 3,
    kSetFile = 4,
    kConstAddPc = 8,
    kFixedAdvancePc = 9,
};

enum ExtendedOpcode : std::uint8_t
{
    kEndSequence = 1,
    kSetAddress = 2,
    kDefineFile = 3,
};

// A little-endian cursor with bounds checks. A failure sticks: after it every read gives 0 or an
// empty string and Left() is 0, so callers can make several reads and check Ok() once. mAt stays
// at or below mSize.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    bool Ok() const { return mOk; }
    std::size_t At() const { return mAt; }
    std::size_t Left() const { return mOk ? mSize - mAt : 0; }
    void Seek(std::size_t at)
    {
        if (at > mSize)
            mOk = false;
        else
            mAt = at;
    }

    // The bytes 34 12 read as 0x1234. A width above 8 still moves on by the full width but keeps
    // just the first eight bytes.
    std::uint64_t Fixed(std::size_t width)
    {
        if (!mOk || Left() < width)
        {
            mOk = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width && i < 8; ++i)
            value |= static_cast<std::uint64_t>(mData[mAt + i]) << (8 * i);
        mAt += width;
        return value;
    }
    // LEB128: seven bits a byte, lowest first, with the top bit set while more follow. 90 03 gives
    // 0x10 + (3 << 7) = 400. The loop ends at the latest when the data runs out and Fixed fails.
    std::uint64_t Unsigned()
    {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7)
        {
            const std::uint64_t byte = Fixed(1);
            if (!mOk)
                return 0;
            // A shift of 64 or more is undefined, so the surplus bytes of an overlong number are
            // consumed without being used.
            if (shift < 64)
                value |= (byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
    }
    std::int64_t Signed()
    {
        std::uint64_t value = 0;
        int shift = 0;
        std::uint64_t byte = 0;
        do
        {
            byte = Fixed(1);
            if (!mOk)
                return 0;
            if (shift < 64)
                value |= (byte & 0x7F) << shift;
            shift += 7;
        } while (byte & 0x80);
        // Bit 6 of the last byte is the sign and is spread over the higher bits: the single byte
        // 7D is 125, and 125 - 128 = -3.
        if (shift < 64 && (byte & 0x40))
            value |= ~std::uint64_t{0} << shift;
        return static_cast<std::int64_t>(value);
    }
    std::string String()
    {
        if (!mOk)
            return std::string();
        // The end mark must be found within the data first, because the string constructor below
        // reads until it meets one.
        const void* end = std::memchr(mData + mAt, 0, mSize - mAt);
        if (end == nullptr)
        {
            mOk = false;
            return std::string();
        }
        std::string text(reinterpret_cast<const char*>(mData + mAt));
        mAt = static_cast<const std::uint8_t*>(end) - mData + 1;
        return text;
    }
    void Skip(std::uint64_t bytes)
    {
        // Compared with what is left rather than added to the position, so a huge count cannot
        // wrap past the check.
        if (bytes > Left())
            mOk = false;
        else
            mAt += bytes;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
    bool mOk = true;
};

std::string StringAt(const std::vector<std::uint8_t>& table, std::uint64_t offset)
{
    // Also covers a table that is empty because its section is absent: the name is then empty and
    // reading goes on.
    if (offset >= table.size())
        return std::string();
    const auto* start = reinterpret_cast<const char*>(table.data() + offset);
    return std::string(start, strnlen(start, table.size() - offset));
}

// The tables are borrowed from the caller of ReadLineRows and must outlive the reading.
struct Tables
{
    const std::vector<std::uint8_t>* lineStrings;
    const std::vector<std::uint8_t>* strings;
};

// One attribute of a v5 entry: its text for a string form, its number for a data form.
bool ReadForm(Reader& in, std::uint64_t form, bool offset64, const Tables& tables, std::string& text,
              std::uint64_t& number)
{
    // Offsets into the string sections are 8 bytes wide in 64-bit units and 4 in the others.
    const std::size_t offsetBytes = offset64 ? 8 : 4;
    switch (form)
    {
    case kFormString:
        text = in.String();
        break;
    case kFormLineStrp:
        text = StringAt(*tables.lineStrings, in.Fixed(offsetBytes));
        break;
    case kFormStrp:
        text = StringAt(*tables.strings, in.Fixed(offsetBytes));
        break;
    case kFormUdata:
    case kFormStrx:
        number = in.Unsigned();
        break;
    case kFormData1:
    case kFormStrx1:
        number = in.Fixed(1);
        break;
    case kFormData2:
    case kFormStrx2:
        number = in.Fixed(2);
        break;
    case kFormStrx3:
        number = in.Fixed(3);
        break;
    case kFormData4:
    case kFormStrx4:
        number = in.Fixed(4);
        break;
    case kFormData8:
        number = in.Fixed(8);
        break;
    // Values that no caller needs are still stepped over, so that the next attribute starts at the
    // right byte.
    case kFormData16:
        in.Skip(16);
        break;
    case kFormBlock:
        in.Skip(in.Unsigned());
        break;
    case kFormBlock1:
        in.Skip(in.Fixed(1));
        break;
    case kFormBlock2:
        in.Skip(in.Fixed(2));
        break;
    case kFormBlock4:
        in.Skip(in.Fixed(4));
        break;
    // The size of an unknown form is unknown too, so nothing after it can be located and the
    // caller gives up the unit.
    default:
        return false;
    }
    return in.Ok();
}

struct Entry
{
    std::string path;
    std::uint64_t directory = 0;
};

// The directories or files of a v5 header.
bool ReadEntries(Reader& in, bool offset64, const Tables& tables, std::vector<Entry>& entries)
{
    // A v5 table describes itself: first pairs of content code and form, then the entry count,
    // then entries that each hold one value per pair.
    const std::uint64_t formatCount = in.Fixed(1);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> format;
    for (std::uint64_t i = 0; i < formatCount && in.Ok(); ++i)
    {
        const std::uint64_t content = in.Unsigned();
        format.push_back({content, in.Unsigned()});
    }
    const std::uint64_t count = in.Unsigned();
    // Each entry takes at least one byte.
    if (!in.Ok() || count > in.Left())
        return false;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        Entry entry;
        for (const auto& [content, form] : format)
        {
            std::string text;
            std::uint64_t number = 0;
            if (!ReadForm(in, form, offset64, tables, text, number))
                return false;
            if (content == kContentPath)
                entry.path = text;
            else if (content == kContentDirectory)
                entry.directory = number;
        }
        entries.push_back(std::move(entry));
    }
    return in.Ok();
}

// An absolute name stands alone; "src" and "a.c" give "src/a.c".
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (name.empty() || name[0] == '/' || folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// One unit, from its header to its end; rows are added as the program makes them.
void ReadUnit(Reader& in, std::size_t unitEnd, bool offset64, const Tables& tables,
              std::vector<LineRow>& rows)
{
    const std::uint64_t version = in.Fixed(2);
    // Giving up here costs just this unit, as the caller already knows where the next one starts.
    if (version < 2 || version > 5)
        return;
    // Headers before version 5 do not state the address size, so 8 is assumed for them.
    std::uint64_t addressBytes = 8;
    if (version >= 5)
    {
        addressBytes = in.Fixed(1);
        in.Fixed(1); // segment selector size
    }
    const std::uint64_t headerLength = in.Fixed(offset64 ? 8 : 4);
    // The header length counts from the byte after its own field, which is where the reader stands
    // now.
    const std::size_t programStart = in.At() + headerLength;
    const std::uint64_t minimumInstruction = in.Fixed(1);
    if (version >= 4)
        in.Fixed(1); // operations per instruction: one, on this machine
    in.Fixed(1); // whether rows start as statements: every row is taken
    // The line base is a signed byte and is often negative, so that short opcodes can also step
    // back in the source.
    const auto lineBase = static_cast<std::int8_t>(in.Fixed(1));
    const std::uint64_t lineRange = in.Fixed(1);
    const std::uint64_t opcodeBase = in.Fixed(1);
    // lineRange is a divisor below, and opcodeBase sizes the table of argument counts.
    if (!in.Ok() || lineRange == 0 || opcodeBase == 0 || programStart > unitEnd)
        return;
    // Indexed by opcode. Slot 0 stays unused, because opcode 0 introduces the extended ones, which
    // carry their own length.
    std::vector<std::uint64_t> opcodeLengths(opcodeBase, 0);
    for (std::uint64_t i = 1; i < opcodeBase; ++i)
        opcodeLengths[i] = in.Fixed(1);

    std::vector<std::string> directories;
    std::vector<std::string> files;
    if (version >= 5)
    {
        std::vector<Entry> folderEntries;
        std::vector<Entry> fileEntries;
        if (!ReadEntries(in, offset64, tables, folderEntries) ||
            !ReadEntries(in, offset64, tables, fileEntries))
            return;
        for (const Entry& folder : folderEntries)
            directories.push_back(folder.path);
        for (const Entry& file : fileEntries)
            files.push_back(
                JoinPath(file.directory < directories.size() ? directories[file.directory] : "", file.path));
    }
    else
    {
        directories.push_back(std::string()); // index 0: the unit's own folder, not named here
        // An empty string ends the list. A failed read also returns one, so damaged data cannot
        // keep the loop going.
        for (std::string folder = in.String(); in.Ok() && !folder.empty(); folder = in.String())
            directories.push_back(folder);
        files.push_back(std::string()); // file numbers start at 1
        for (std::string name = in.String(); in.Ok() && !name.empty(); name = in.String())
        {
            const std::uint64_t folder = in.Unsigned();
            in.Unsigned(); // modification time
            in.Unsigned(); // length
            files.push_back(JoinPath(folder < directories.size() ? directories[folder] : "", name));
        }
    }
    if (!in.Ok())
        return;
    // Jumps to the program by the stated header length, which passes over header fields that were
    // not read above.
    in.Seek(programStart);

    std::uint64_t address = 0;
    std::uint64_t file = 1;
    std::int64_t line = 1;
    auto emit = [&]() {
        LineRow row;
        row.address = address;
        // A file number outside the table gives a row with an empty name; its address and line are
        // kept.
        row.file = file < files.size() ? files[file] : std::string();
        row.line = static_cast<int>(line);
        rows.push_back(std::move(row));
    };
    auto reset = [&]() {
        address = 0;
        file = 1;
        line = 1;
    };
    while (in.Ok() && in.At() < unitEnd)
    {
        const std::uint64_t opcode = in.Fixed(1);
        // Tested before the switch, because a unit with a low opcodeBase uses even the standard
        // numbers as special opcodes.
        if (opcode >= opcodeBase)
        {
            // One byte moves both address and line and makes a row. With opcodeBase 13, lineBase
            // -5 and lineRange 14, opcode 75 gives 62: the address grows by 62 / 14 = 4
            // instructions and the line by -5 + 62 % 14 = 1.
            const std::uint64_t adjusted = opcode - opcodeBase;
            address += (adjusted / lineRange) * minimumInstruction;
            line += lineBase + static_cast<std::int64_t>(adjusted % lineRange);
            emit();
            continue;
        }
        switch (opcode)
        {
        case 0: {
            // The length covers the sub-opcode and its arguments, so the Seek to the end below
            // also passes over sub-opcodes that are not handled.
            const std::uint64_t length = in.Unsigned();
            const std::size_t end = in.At() + length;
            if (length == 0 || length > in.Left())
                return;
            const std::uint64_t sub = in.Fixed(1);
            // The end of a sequence adds no row; it puts the registers back for the next one.
            if (sub == kEndSequence)
                reset();
            else if (sub == kSetAddress)
                address = in.Fixed(length - 1 < addressBytes ? length - 1 : addressBytes);
            else if (sub == kDefineFile)
                files.push_back(in.String());
            in.Seek(end);
            break;
        }
        case kCopy:
            emit();
            break;
        case kAdvancePc:
            address += in.Unsigned() * minimumInstruction;
            break;
        case kAdvanceLine:
            line += in.Signed();
            break;
        case kSetFile:
            file = in.Unsigned();
            break;
        case kConstAddPc:
            // The address step of special opcode 255, with no line change and no row: with the
            // numbers above, (255 - 13) / 14 = 17 instructions.
            address += ((255 - opcodeBase) / lineRange) * minimumInstruction;
            break;
        case kFixedAdvancePc:
            // Unlike the other advances, this operand is already in bytes and is not multiplied.
            address += in.Fixed(2);
            break;
        // The opcode is below opcodeBase here, so the index is within the table.
        default:
            // Opcodes without a meaning for rows: their arguments are skipped.
            for (std::uint64_t i = 0; i < opcodeLengths[opcode]; ++i)
                in.Unsigned();
            break;
        }
    }
}

} // namespace

void ReadLineRows(const std::vector<std::uint8_t>& lines, const std::vector<std::uint8_t>& lineStrings,
                  const std::vector<std::uint8_t>& strings, std::vector<LineRow>& rows)
{
    const Tables tables{&lineStrings, &strings};
    Reader in(lines.data(), lines.size());
    // Each unit starts with its own length, so a unit that cannot be read is stepped over and the
    // walk goes on.
    while (in.Ok() && in.Left() >= 4)
    {
        std::uint64_t length = in.Fixed(4);
        bool offset64 = false;
        // This value is no length but the mark of a 64-bit unit, whose real length follows in 8
        // bytes.
        if (length == 0xFFFFFFFF)
        {
            length = in.Fixed(8);
            offset64 = true;
        }
        // A unit that claims more than is left ends the walk; rows already gathered stay.
        if (!in.Ok() || length > in.Left())
            return;
        const std::size_t unitEnd = in.At() + length;
        // A reader of its own that ends with the unit: reads cannot run into the next one, and a
        // failure does not stick to the outer reader. It starts at the section's first byte so
        // that positions mean the same in both.
        Reader unit(lines.data(), unitEnd);
        unit.Seek(in.At());
        ReadUnit(unit, unitEnd, offset64, tables, rows);
        in.Seek(unitEnd);
    }
}

bool ReadLineRows(const ElfImage& image, std::vector<LineRow>& rows, std::string& error)
{
    // Cleared first, so a failure leaves no rows from an earlier call.
    rows.clear();
    const ElfImage::Section* lineSection = image.FindSection(".debug_line");
    std::vector<std::uint8_t> lines;
    if (lineSection == nullptr || !image.ReadSection(*lineSection, lines, kMaxSectionBytes))
    {
        error = "the file has no line tables";
        return false;
    }
    // Refused because the compressed bytes would otherwise be parsed as unit headers.
    if (lineSection->flags & kSectionCompressed)
    {
        error = "the file's line tables are compressed, which is not read";
        return false;
    }
    std::vector<std::uint8_t> lineStrings;
    std::vector<std::uint8_t> strings;
    // Both string sections are optional. Without them, names that refer to them come out empty,
    // and the rows are still made.
    if (const ElfImage::Section* section = image.FindSection(".debug_line_str"))
        image.ReadSection(*section, lineStrings, kMaxSectionBytes);
    if (const ElfImage::Section* section = image.FindSection(".debug_str"))
        image.ReadSection(*section, strings, kMaxSectionBytes);
    ReadLineRows(lines, lineStrings, strings, rows);
    return true;
}

} // namespace Platform
