// DirectX error names: known codes, family ranges and the hexadecimal fallback.
#include "graphics/base/DirectXErrors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// The codes have their top bit set and are written as unsigned literals; the cast gives the same
// bits as the signed HRESULT.
Platform::HRESULT Code(unsigned value)
{
    return static_cast<Platform::HRESULT>(value);
}

} // namespace

TEST(DirectXErrors, KnownCodesGiveTheirNames)
{
    struct Case
    {
        unsigned code;
        const char* name;
    };
    // 0x887602BB and 0x887602BC are neighbours on either side of the border between the DirectDraw
    // and the Direct3D names. The two 0x8007 codes are shared with COM: 0x80070057 is also
    // E_INVALIDARG, but a code yields one name.
    const Case cases[] = {
        {0x887601C2u, "DDERR_SURFACELOST"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},
        {0x88760005u, "DDERR_ALREADYINITIALIZED"},
        {0x887602BBu, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x88760836u, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDirectXErrorName(Code(c.code)), c.name);
}

// The fallback has no prefix and no padding, so 0 gives "0". A code inside a known family but
// without an entry, such as 0x88760999, falls back as well.
TEST(DirectXErrors, OtherCodesGiveLowerCaseHex)
{
    EXPECT_EQ(GetDirectXErrorName(0), "0");
    EXPECT_EQ(GetDirectXErrorName(Code(0x88760000u)), "88760000");
    EXPECT_EQ(GetDirectXErrorName(Code(0x88760999u)), "88760999");
    EXPECT_EQ(GetDirectXErrorName(Code(0x8876ABCDu)), "8876abcd");
    EXPECT_EQ(GetDirectXErrorName(1), "1");
}

TEST(DirectXErrors, TableIsCompleteUniqueAndInItsFamilies)
{
    auto names = GetDirectXErrorNames();
    // Seven shared COM codes, 106 DirectDraw, 70 Direct3D and 10 DirectSound names.
    EXPECT_EQ(names.size(), 193u);

    std::set<std::uint32_t> codes;
    std::set<std::string> spellings;
    for (const DirectXErrorName& entry : names)
    {
        // insert reports false for a value already in the set, so a repeated code or spelling
        // fails here with its name.
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.name;
        EXPECT_TRUE(spellings.insert(entry.name).second) << entry.name;
        std::string name = entry.name;
        // The name is tested before the range because DirectDraw and Direct3D codes share the high
        // word 0x8876; only the low word tells them apart, with Direct3D starting at 0x02BC.
        if (name.rfind("D3DERR_", 0) == 0)
        {
            EXPECT_GE(entry.code, 0x887602BCu) << name;
            EXPECT_LE(entry.code, 0x88760836u) << name;
        }
        else if (entry.code >= 0x88760000u && entry.code < 0x88770000u)
        {
            EXPECT_EQ(name.rfind("DDERR_", 0), 0u) << name;
            EXPECT_LE(entry.code, 0x887602BBu) << name;
        }
        else if (entry.code >= 0x88780000u && entry.code < 0x88790000u)
        {
            EXPECT_EQ(name.rfind("DSERR_", 0), 0u) << name;
        }
        // A set top bit marks an HRESULT as a failure, so as a signed number each entry must be
        // negative.
        EXPECT_LT(static_cast<Platform::HRESULT>(entry.code), 0) << name;
    }
}
