// Whose a directory or a link is, judged from its security descriptor: where the values may
// live, and which links may be followed on the way to them.
#pragma once

#include <windows.h>

namespace win {

// The user, SYSTEM or the Administrators: those who may write where the values live.
bool is_trusted(PSID sid, PSID user);

// Whether no one but the user, SYSTEM and the Administrators may add, remove or rename entries
// of the directory this descriptor guards, or change who may: its owner is one of them (an
// owner may always rewrite the DACL), and no entry of its DACL that applies to the directory
// itself grants anyone else a right that writes. An entry that denies Everyone takes that right
// from every later entry, as Windows reads them in order; one that denies anyone else is not
// counted on, since who belongs to that group or account cannot be told from the descriptor.
// No DACL at all lets everyone do anything.
bool only_trusted_may_write(PSECURITY_DESCRIPTOR descriptor, PSID user);

// An entry on the way to the values, as found with FILE_FLAG_OPEN_REPARSE_POINT.
enum class EntryKind {
    plain,          // no link: taken as it is
    followed_link,  // a symbolic link or junction of the user, SYSTEM or the Administrators
    refused_link    // a link anyone else owns: neither read nor written through
};

// Symbolic links and junctions are links; other reparse points (files a filter driver keeps,
// such as cloud placeholders) are files in their own right.
EntryKind entry_kind(DWORD attributes, DWORD reparse_tag, PSID owner, PSID user);

}  // namespace win
