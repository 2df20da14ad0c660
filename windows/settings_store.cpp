// The settings file on Windows: beside quorvel.exe where no one but the user, SYSTEM and the
// Administrators may write that directory, else %APPDATA%\quorvel\quorvel.rem, held to the same
// rule; links and junctions on the way followed only where one of them owns them.
#include <windows.h>
#include <aclapi.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "access_rules.h"
#include "error_numbers.h"
#include "file_steps.h"
#include "settings/layout.h"
#include "settings/settings.h"
#include "wide_text.h"

namespace settings {
namespace {

using win::EntryKind;

constexpr const wchar_t* file_name = L"quorvel.rem";

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&& other) noexcept {
        reset();
        h_ = other.h_;
        other.h_ = INVALID_HANDLE_VALUE;
        return *this;
    }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void reset() {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// The account the program runs as.
struct User {
    BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    PSID get() { return sid; }
};

bool current_user(User& user) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const bool ok = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
                    CopySid(sizeof user.sid, user.sid, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
    CloseHandle(token);
    return ok;
}

// The path of what a handle leads to, links resolved.
std::wstring final_path(HANDLE h) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(n + 1);
    }
}

// An entry on the way, opened as it stands, so that a link is seen as a link. Sharing all but
// deletion: while the handle is open, nobody renames or removes the entry.
Handle open_as_it_stands(const std::wstring& path, DWORD access) {
    return Handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// What the entry at `path` is by the link rule (access_rules.h).
DWORD kind_of(HANDLE h, PSID user, EntryKind& kind) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return GetLastError();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD e =
        GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor);
    if (e) return e;
    kind = win::entry_kind(tag.FileAttributes, tag.ReparseTag, owner, user);
    LocalFree(descriptor);
    return 0;
}

// Opens the entry at `path` with `access`: as it stands, or where a link the rule lets pass
// leads. ERROR_ACCESS_DENIED for a link it does not; `resolved` is where the handle leads.
DWORD open_by_rule(const std::wstring& path, DWORD access, PSID user, Handle& out, std::wstring& resolved) {
    Handle h = open_as_it_stands(path, access | FILE_READ_ATTRIBUTES | READ_CONTROL);
    if (!h.valid()) return GetLastError();
    EntryKind kind = EntryKind::plain;
    if (DWORD e = kind_of(h.get(), user, kind)) return e;
    if (kind == EntryKind::refused_link) return ERROR_ACCESS_DENIED;
    if (kind == EntryKind::followed_link) {
        h = Handle(CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | READ_CONTROL,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr));
        if (!h.valid()) return GetLastError();
        resolved = final_path(h.get());
        if (resolved.empty()) return GetLastError();
    } else {
        resolved = path;
    }
    out = std::move(h);
    return 0;
}

// Whether the values may live in the directory at `path`: opened by the link rule, and judged
// by the DACL of what was opened. The handle stays open while the values are written, so that
// the directory judged cannot be renamed away meanwhile.
DWORD open_directory(const std::wstring& path, PSID user, Handle& out, std::wstring& resolved) {
    Handle h;
    if (DWORD e = open_by_rule(path, 0, user, h, resolved)) return e;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return GetLastError();
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD e = GetSecurityInfo(h.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (e) return e;
    const bool ours = win::only_trusted_may_write(descriptor, user);
    LocalFree(descriptor);
    if (!ours) return ERROR_ACCESS_DENIED;
    out = std::move(h);
    return 0;
}

std::wstring directory_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The running program's file, from the system: no search of the current directory or PATH.
std::wstring program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring environment(const wchar_t* name) {
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return {};
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);
    }
}

// A drive's root ("C:\") or a UNC path ("\\server\share").
bool is_absolute(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
    return path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
}

// Where the values live, its directory open. Beside the program where that directory is the
// user's to write and no one else's; else %APPDATA%\quorvel, made by a save where missing.
// `directory` is the place even when it failed (for the message); empty where there is none.
struct Place {
    Handle handle;
    std::wstring directory;  // as opened, links resolved
};

DWORD find_place(PSID user, bool make, Place& place) {
    const std::wstring beside = directory_of(program_path());
    if (!beside.empty() && open_directory(beside, user, place.handle, place.directory) == 0) return 0;
    const std::wstring appdata = environment(L"APPDATA");
    place.directory.clear();
    if (!is_absolute(appdata)) return ERROR_PATH_NOT_FOUND;
    const std::wstring own = appdata + L"\\quorvel";
    place.directory = own;
    if (make && !CreateDirectoryW(own.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return GetLastError();
    return open_directory(own, user, place.handle, place.directory);
}

void fill_failure(SaveFailure& failure, const std::wstring& path, DWORD error) {
    const std::string text = win::narrow(path);
    // Cut short where it is too long for the message's room.
    if (!failure.path.assign(text)) failure.path.assign(std::string_view(text).substr(0, path_capacity - 1));
    failure.error = win::errno_of(error);
}

// The settings file of the place, and the directory it is to be written in: a link the rule
// lets pass leads into its target's directory, which must be held to the same rule.
DWORD settings_file(PSID user, Place& place, std::wstring& file) {
    file = place.directory + L"\\" + file_name;
    Handle h;
    std::wstring resolved;
    const DWORD e = open_by_rule(file, 0, user, h, resolved);
    if (e == ERROR_FILE_NOT_FOUND) return 0;
    if (e) return e;
    if (resolved == file) return 0;
    Place target;
    if (DWORD d = open_directory(directory_of(resolved), user, target.handle, target.directory)) {
        file = resolved;
        return d;
    }
    place = std::move(target);
    file = resolved;
    return 0;
}

}  // namespace

std::optional<Values> load_settings() {
    User user;
    if (!current_user(user)) return std::nullopt;
    Place place;
    if (find_place(user.get(), false, place)) return std::nullopt;
    std::wstring path;
    if (settings_file(user.get(), place, path)) return std::nullopt;
    // Read as the save would write it: one the user may not write is not loaded.
    Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    unsigned char bytes[file_size + 1];
    DWORD got = 0, total = 0;
    while (total < sizeof bytes && ReadFile(file.get(), bytes + total, sizeof bytes - total, &got, nullptr) && got > 0)
        total += got;
    return values_from_image(bytes, total);
}

bool save_settings(const Values& values, SaveFailure& failure, Lookup) {
    User user;
    if (!current_user(user)) {
        fill_failure(failure, L"", GetLastError());
        return false;
    }
    Place place;
    if (DWORD e = find_place(user.get(), true, place)) {
        // No APPDATA to go by: the message names the place as Windows users know it.
        const std::wstring directory = place.directory.empty() ? L"%APPDATA%\\quorvel" : place.directory;
        fill_failure(failure, directory + L"\\" + file_name, e);
        return false;
    }
    std::wstring path;
    if (DWORD e = settings_file(user.get(), place, path)) {
        fill_failure(failure, path, e);
        return false;
    }
    const FileImage image = file_image(values);
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    if (DWORD e = win::replace_file(win::system_steps(), directory_of(path), name, image.data(),
                                    static_cast<DWORD>(image.size()))) {
        fill_failure(failure, path, e);
        return false;
    }
    return true;
}

int replace_named_file(const char* path, const void* bytes, std::size_t size) {
    User user;
    if (!current_user(user)) return EACCES;
    if (size > MAXDWORD) return EFBIG;
    std::wstring file = win::widen(path);
    if (file.empty()) return ENOENT;
    const wchar_t last = file.back();
    if (last == L'\\' || last == L'/' || last == L':') return EINVAL;
    // An entry there already must be a file on disk; a link only where the rule lets it pass.
    Handle h;
    std::wstring resolved;
    const DWORD e = open_by_rule(file, 0, user.get(), h, resolved);
    if (e == 0) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileType(h.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return EINVAL;
        file = resolved;
    } else if (e != ERROR_FILE_NOT_FOUND) {
        return win::errno_of(e);
    }
    std::wstring directory = directory_of(file);
    if (directory.empty()) directory = L".";
    if (directory.size() == 2 && directory[1] == L':') directory += L'.';  // "C:name": that drive's current directory
    const std::wstring name = file.substr(file.find_last_of(L"\\/:") + 1);
    return win::errno_of(
        win::replace_file(win::system_steps(), directory, name, bytes, static_cast<DWORD>(size)));
}

}  // namespace settings
