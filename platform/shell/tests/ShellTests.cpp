// Opening web addresses: only http and https addresses are handed on, and the opener gets the
// address as its one argument without any shell reading it.
#include "platform/shell/Shell.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using namespace Platform;

// Runs the address check over a table of accepted and refused strings, then drives ShellExecuteA
// with a script in the opener's place. The fixture writes that script, makes it executable and
// registers it; the script records what it was given, and Recorded reads the record back once the
// opener has ended. The opener's name is shared by the whole process, so each test's TearDown puts
// the default back.
struct AddressCase
{
    const char* address;
    bool web;
};

class WebAddress : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(WebAddress, OnlyHttpAndHttpsAddressesAreWebAddresses)
{
    EXPECT_EQ(IsWebAddress(GetParam().address), GetParam().web) << GetParam().address;
}

// The refused ones include near misses: a scheme with nothing after it, a space, a newline before
// what looks like an option, and the two bytes of a UTF-8 letter.
INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    ::testing::Values(AddressCase{"http://hollowmere.example/", true},
                      AddressCase{"https://hollowmere.example/help?page=2&x=%20", true},
                      AddressCase{"HTTPS://HOLLOWMERE.EXAMPLE", true}, AddressCase{"https://", false},
                      AddressCase{"file:///etc/passwd", false}, AddressCase{"javascript:alert(1)", false},
                      AddressCase{"/usr/bin/xterm", false}, AddressCase{"--help", false},
                      AddressCase{"ftp://hollowmere.example", false},
                      AddressCase{"https://hollowmere.example/a b", false},
                      AddressCase{"https://hollowmere.example/\n--option", false},
                      AddressCase{"https://hollowmere.example/\xC3\xA9", false}, AddressCase{"", false}));

class ShellOpen : public ::testing::Test
{
protected:
    // An opener that writes down how many arguments it got and the first one.
    void SetUp() override
    {
        // $0 is the script's own path, so the record lands beside it with ".out" added. Nothing is
        // printed after the address, so the record ends with its last character.
        mOpener = mFolder.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"$0.out\"\n");
        std::filesystem::permissions(mOpener, std::filesystem::perms::owner_all);
        SetWebOpenerProgram(mOpener.string());
    }
    void TearDown() override
    {
        // Waiting comes first, so that no opener is still writing its record when the test ends.
        WaitForWebOpeners();
        // An empty name selects xdg-open again.
        SetWebOpenerProgram("");
    }

    std::string Recorded()
    {
        // Without this wait the record could be read before the script has written it.
        WaitForWebOpeners();
        return Testing::TempFolder::Read(mOpener.string() + ".out");
    }

    Testing::TempFolder mFolder;
    std::filesystem::path mOpener;
};

TEST_F(ShellOpen, TheOpenerGetsTheAddressAsItIs)
{
    // A shell would run the $(...) part and the backquotes and split the text at & and ;, so an
    // unchanged record shows that none read it.
    const std::string address = "https://hollowmere.example/?a=1&b=$(touch${IFS}pwned);c='`id`'";
    EXPECT_GT(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, 1), 32);
    EXPECT_EQ(Recorded(), "1\n" + address);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ShellOpen, EverythingButAWebAddressIsRefused)
{
    EXPECT_LE(ShellExecuteA(nullptr, "open", "file:///etc/passwd", nullptr, nullptr, 1), 32);
    EXPECT_LE(ShellExecuteA(nullptr, "open", "/bin/sh", nullptr, nullptr, 1), 32);
    EXPECT_LE(ShellExecuteA(nullptr, "edit", "https://hollowmere.example", nullptr, nullptr, 1), 32);
    EXPECT_LE(ShellExecuteA(nullptr, "open", "https://hollowmere.example", "-x", nullptr, 1), 32);
    // An empty record means that none of the four calls reached the script.
    EXPECT_EQ(Recorded(), "");
}

TEST_F(ShellOpen, AMissingOpenerIsReported)
{
    // The path contains '/', so PATH is not searched. The null operation below counts as "open".
    SetWebOpenerProgram((mFolder.Path() / "no-such-opener").string());
    EXPECT_EQ(ShellExecuteA(nullptr, nullptr, "https://hollowmere.example", nullptr, nullptr, 1), SE_ERR_FNF);
}

} // namespace
