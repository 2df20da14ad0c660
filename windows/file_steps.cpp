/*
 * Saves a file by writing the new contents under a temporary name in the same directory, flushing
 * and closing them, and only then giving them the target's name. Each step goes through FileSteps
 * and returns 0 or a Windows error code; the first failure is the one reported, and errors while
 * cleaning up are dropped.
 */
#include "file_steps.h"

#include <bcrypt.h>

namespace win {
namespace {

// The API call is the argument, so GetLastError() is read right after it, before another call can
// change it.
DWORD last_error_unless(BOOL ok) { return ok ? 0 : GetLastError(); }

class SystemSteps : public FileSteps {
public:
    DWORD create_new(const std::wstring& path, HANDLE& file) override {
        // No sharing: nobody reads a half-written file, nor deletes or renames it meanwhile.
        file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    }
    DWORD write(HANDLE file, const void* bytes, DWORD size) override {
        DWORD written = 0;
        if (!WriteFile(file, bytes, size, &written, nullptr)) return GetLastError();
        // A short write that reports success is still a failure here.
        return written == size ? 0 : ERROR_WRITE_FAULT;
    }
    DWORD flush(HANDLE file) override { return last_error_unless(FlushFileBuffers(file)); }
    DWORD close(HANDLE file) override { return last_error_unless(CloseHandle(file)); }
    DWORD replace(const std::wstring& target, const std::wstring& replacement, const std::wstring& backup) override {
        return last_error_unless(ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(),
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr));
    }
    // Without MOVEFILE_REPLACE_EXISTING a file that has taken the name since exists() was asked
    // makes this fail instead of being overwritten.
    DWORD move_new(const std::wstring& from, const std::wstring& to) override {
        return last_error_unless(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH));
    }
    DWORD remove(const std::wstring& path) override { return last_error_unless(DeleteFileW(path.c_str())); }
    bool exists(const std::wstring& path) override {
        // Only a plain "not found" counts as absent; a target that cannot be looked at, say for
        // access denied, counts as there.
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() != ERROR_FILE_NOT_FOUND;
    }
};

// Tries with another name where one is taken.
constexpr int name_tries = 16;

}  // namespace

FileSteps& system_steps() {
    static SystemSteps steps;
    return steps;
}

std::wstring random_suffix() {
    static constexpr wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    std::wstring s;
    // The - 1 leaves out the terminating null: 62 letters, so a byte of 200 picks index 14, O.
    for (unsigned char b : bytes) s += letters[b % (sizeof letters / sizeof letters[0] - 1)];
    return s;
}

DWORD replace_file(FileSteps& steps, const std::wstring& directory, const std::wstring& name, const void* bytes,
                   DWORD size) {
    const std::wstring target = directory + L"\\" + name;
    const std::wstring start = directory + L"\\." + name + L".";
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Starts as "name taken" so that the loop runs a first time; another error ends it at once.
    DWORD e = ERROR_FILE_EXISTS;
    for (int i = 0; i < name_tries && (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS); ++i) {
        temporary = start + random_suffix();
        e = steps.create_new(temporary, file);
    }
    if (e) return e;
    e = steps.write(file, bytes, size);
    if (!e) e = steps.flush(file);
    // Closed after a failed write too: the file is open without sharing, so it could not be
    // removed before.
    const DWORD closed = steps.close(file);
    if (!e) e = closed;
    if (e) {
        steps.remove(temporary);
        return e;
    }
    // ReplaceFileW needs a target that exists, so a first save is a move.
    if (!steps.exists(target)) {
        e = steps.move_new(temporary, target);
        if (e) steps.remove(temporary);
        return e;
    }
    const std::wstring backup = start + random_suffix() + L".old";
    e = steps.replace(target, temporary, backup);
    if (e == 0) {
        steps.remove(backup);  // a backup that stays is a stray file, not a failed save
        return 0;
    }
    // The old file went as far as the backup's name, the new one stayed where it was: the old
    // one goes back.
    if (e == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) steps.move_new(backup, target);
    steps.remove(temporary);
    return e;
}

}  // namespace win
