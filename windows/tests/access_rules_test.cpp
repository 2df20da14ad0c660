// Who may write a directory, and which links are followed, judged from security descriptors
// made in memory: wine's own owners and DACLs are made up from the Unix modes and would prove
// nothing of Windows.
#include <windows.h>
#include <sddl.h>

#include <string>

#include <gtest/gtest.h>

#include "windows/access_rules.h"

namespace {

// The user the tests judge for, and another account: made-up domain accounts.
constexpr const wchar_t* user = L"S-1-5-21-1111-2222-3333-1001";
constexpr const wchar_t* other = L"S-1-5-21-1111-2222-3333-1002";

struct Sid {
    PSID sid = nullptr;
    explicit Sid(const std::wstring& text) { ConvertStringSidToSidW(text.c_str(), &sid); }
    ~Sid() { LocalFree(sid); }
};

struct Descriptor {
    PSECURITY_DESCRIPTOR sd = nullptr;
    explicit Descriptor(const std::wstring& sddl) {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr);
    }
    ~Descriptor() { LocalFree(sd); }
};

// SDDL with "U" for the user's SID and "X" for the other account's, as "O:U" or ";;;X)".
std::wstring with_sids(std::wstring text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool sid_place = i > 0 && (text[i - 1] == L':' || text[i - 1] == L';');
        const bool ends = i + 1 == text.size() || text[i + 1] == L')' || text[i + 1] == L'D';
        if (sid_place && ends && text[i] == L'U')
            out += user;
        else if (sid_place && ends && text[i] == L'X')
            out += other;
        else
            out += text[i];
    }
    return out;
}

struct DirectoryCase {
    const char* name;
    const wchar_t* sddl;
    bool only_trusted;
};

void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.name; }

// FA: all access; 0x1200a9: read and execute; 0x116: add files and folders, write attributes;
// WD: Everyone; SY: SYSTEM; BA: Administrators; BU: the Users group. OI CI: inherited by what
// is made inside; IO: for that only; ID: inherited from the parent.
const DirectoryCase directory_cases[] = {
    {"TheUserAlone", L"O:UD:(A;;FA;;;U)", true},
    {"PlusSystemAndAdministrators", L"O:UD:(A;OICI;FA;;;U)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},
    {"OwnedBySystem", L"O:SYD:(A;;FA;;;SY)(A;;FA;;;U)", true},
    {"OwnedByAdministrators", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;U)", true},
    {"EveryoneMayRead", L"O:UD:(A;;FA;;;U)(A;;0x1200a9;;;WD)", true},
    {"EveryoneMayWrite", L"O:UD:(A;;FA;;;U)(A;;FA;;;WD)", false},
    {"EveryoneMayAddFiles", L"O:UD:(A;;FA;;;U)(A;;0x116;;;WD)", false},
    {"EveryoneByGenericWrite", L"O:UD:(A;;FA;;;U)(A;;GW;;;WD)", false},
    {"UsersMayWrite", L"O:UD:(A;;FA;;;U)(A;;FA;;;BU)", false},
    {"AnotherUserMayWrite", L"O:UD:(A;;FA;;;U)(A;;FA;;;X)", false},
    {"AnotherUserMayDeleteEntries", L"O:UD:(A;;FA;;;U)(A;;0x40;;;X)", false},
    {"AnotherUserMayChangeTheDacl", L"O:UD:(A;;FA;;;U)(A;;WD;;;X)", false},
    {"AnotherUserOwnsIt", L"O:XD:(A;;FA;;;U)", false},
    {"InheritedWriteForEveryone", L"O:UD:(A;ID;FA;;;U)(A;OICIID;FA;;;WD)", false},
    {"InheritOnlyWriteForEveryone", L"O:UD:(A;;FA;;;U)(A;OICIIO;FA;;;WD)", true},
    {"EveryoneDeniedBeforeAllowed", L"O:UD:(D;;0x101d6;;;WD)(A;;FA;;;U)(A;;0x1301ff;;;WD)", true},
    {"EveryoneDeniedAfterAllowed", L"O:UD:(A;;FA;;;U)(A;;0x1301ff;;;WD)(D;;0x101d6;;;WD)", false},
    {"EveryoneDeniedOnlyPart", L"O:UD:(D;;0x2;;;WD)(A;;FA;;;U)(A;;0x1301ff;;;WD)", false},
    {"AnotherGroupDenied", L"O:UD:(D;;FA;;;BG)(A;;FA;;;U)(A;;FA;;;WD)", false},
    {"EmptyDacl", L"O:UD:", true},
};

class DirectoryTrust : public testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryTrust, OnlyTheUserSystemAndAdministratorsMayWrite) {
    const DirectoryCase& c = GetParam();
    Descriptor d(with_sids(c.sddl));
    ASSERT_NE(d.sd, nullptr) << "SDDL not understood: " << GetLastError();
    Sid u(user);
    EXPECT_EQ(win::only_trusted_may_write(d.sd, u.sid), c.only_trusted);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, DirectoryTrust, testing::ValuesIn(directory_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// No DACL, and a null one, let everyone do anything.
TEST(DirectoryTrust, NoDaclAndANullDacl) {
    for (bool null_dacl : {false, true}) {
        SECURITY_DESCRIPTOR sd;
        ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
        Sid u(user);
        ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, u.sid, FALSE));
        if (null_dacl) {
            ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
        }
        EXPECT_FALSE(win::only_trusted_may_write(&sd, u.sid)) << null_dacl;
    }
}

struct LinkCase {
    const char* name;
    DWORD attributes;
    DWORD tag;
    const wchar_t* owner;  // "U", "X" or a well-known SID
    win::EntryKind kind;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

constexpr DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT;
constexpr DWORD cloud_file = 0x9000001AU;  // IO_REPARSE_TAG_CLOUD_1: a placeholder, no link

const LinkCase link_cases[] = {
    {"PlainFileOfAnotherUser", FILE_ATTRIBUTE_NORMAL, 0, L"X", win::EntryKind::plain},
    {"PlainDirectoryOfAnotherUser", FILE_ATTRIBUTE_DIRECTORY, 0, L"X", win::EntryKind::plain},
    {"SymbolicLinkOfTheUser", reparse, IO_REPARSE_TAG_SYMLINK, L"U", win::EntryKind::followed_link},
    {"SymbolicLinkOfSystem", reparse, IO_REPARSE_TAG_SYMLINK, L"S-1-5-18", win::EntryKind::followed_link},
    {"JunctionOfAdministrators", reparse | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, L"S-1-5-32-544",
     win::EntryKind::followed_link},
    {"SymbolicLinkOfAnotherUser", reparse, IO_REPARSE_TAG_SYMLINK, L"X", win::EntryKind::refused_link},
    {"JunctionOfAnotherUser", reparse | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, L"X",
     win::EntryKind::refused_link},
    {"JunctionOfTheUsersGroup", reparse | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, L"S-1-5-32-545",
     win::EntryKind::refused_link},
    {"CloudPlaceholderOfAnotherUser", reparse, cloud_file, L"X", win::EntryKind::plain},
};

class LinkRule : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkRule, FollowedOnlyWhereTheUserSystemOrAdministratorsOwnIt) {
    const LinkCase& c = GetParam();
    const std::wstring owner = std::wstring(c.owner) == L"U" ? user : std::wstring(c.owner) == L"X" ? other
                                                                                                    : c.owner;
    Sid o(owner), u(user);
    ASSERT_NE(o.sid, nullptr);
    EXPECT_EQ(win::entry_kind(c.attributes, c.tag, o.sid, u.sid), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Entries, LinkRule, testing::ValuesIn(link_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
