#include "access_rules.h"

namespace win {
namespace {

// What lets someone change a directory's entries or its guard.
constexpr ACCESS_MASK writing_rights =
    FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

ACCESS_MASK specific_rights(ACCESS_MASK mask) {
    GENERIC_MAPPING files{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    MapGenericMask(&mask, &files);
    return mask;
}

bool is_well_known(PSID sid, WELL_KNOWN_SID_TYPE type) {
    BYTE known[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof known;
    return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

}  // namespace

bool is_trusted(PSID sid, PSID user) {
    if (!sid || !IsValidSid(sid)) return false;
    return EqualSid(sid, user) || is_well_known(sid, WinLocalSystemSid) ||
           is_well_known(sid, WinBuiltinAdministratorsSid);
}

bool only_trusted_may_write(PSECURITY_DESCRIPTOR descriptor, PSID user) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !is_trusted(owner, user)) return false;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl) return false;

    ACCESS_MASK denied_to_everyone = 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) return false;
        const ACE_HEADER& header = *static_cast<const ACE_HEADER*>(entry);
        // For what is made inside it only: not a right on the directory itself.
        if (header.AceFlags & INHERIT_ONLY_ACE) continue;
        switch (header.AceType) {
            case ACCESS_DENIED_ACE_TYPE: {
                const auto& deny = *static_cast<const ACCESS_DENIED_ACE*>(entry);
                PSID sid = const_cast<DWORD*>(&deny.SidStart);
                if (is_well_known(sid, WinWorldSid)) denied_to_everyone |= specific_rights(deny.Mask);
                break;
            }
            case ACCESS_ALLOWED_ACE_TYPE:
            case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
                // A callback entry grants on a condition of its own: taken as granting.
                const auto& allow = *static_cast<const ACCESS_ALLOWED_ACE*>(entry);
                PSID sid = const_cast<DWORD*>(&allow.SidStart);
                const ACCESS_MASK granted = specific_rights(allow.Mask) & ~denied_to_everyone;
                if ((granted & writing_rights) && !is_trusted(sid, user)) return false;
                break;
            }
            case ACCESS_DENIED_CALLBACK_ACE_TYPE:
                break;  // denies only on a condition: takes nothing away for sure
            default:
                // Audit and alarm entries grant nothing; an entry of a kind not known here
                // (an object entry, of directory services) is not understood.
                if (header.AceType <= ACCESS_MAX_MS_V2_ACE_TYPE) break;
                return false;
        }
    }
    return true;
}

EntryKind entry_kind(DWORD attributes, DWORD reparse_tag, PSID owner, PSID user) {
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return EntryKind::plain;
    if (reparse_tag != IO_REPARSE_TAG_SYMLINK && reparse_tag != IO_REPARSE_TAG_MOUNT_POINT) return EntryKind::plain;
    return is_trusted(owner, user) ? EntryKind::followed_link : EntryKind::refused_link;
}

}  // namespace win
