// The file operations a save is made of, behind an interface: the system's own (system_steps()),
// or, in the tests, steps that fail where a test asks.
#pragma once

#include <windows.h>

#include <string>

namespace win {

class FileSteps {
public:
    virtual ~FileSteps() = default;
    // Each gives 0 or a Windows error code (ERROR_ACCESS_DENIED …).

    // A file that did not exist, for writing alone (CREATE_NEW).
    virtual DWORD create_new(const std::wstring& path, HANDLE& file) = 0;
    virtual DWORD write(HANDLE file, const void* bytes, DWORD size) = 0;
    // To the disk (FlushFileBuffers): what is renamed into place must be there after a crash.
    virtual DWORD flush(HANDLE file) = 0;
    virtual DWORD close(HANDLE file) = 0;
    // ReplaceFileW: `replacement` takes the place of `target`, whose security it takes on;
    // `target` kept as `backup` until it has.
    virtual DWORD replace(const std::wstring& target, const std::wstring& replacement, const std::wstring& backup) = 0;
    // MoveFileExW into a name that must still be free.
    virtual DWORD move_new(const std::wstring& from, const std::wstring& to) = 0;
    virtual DWORD remove(const std::wstring& path) = 0;
    virtual bool exists(const std::wstring& path) = 0;
};

FileSteps& system_steps();

// Writes `bytes` as the file `name` in `directory`, the old file whole until the new one is
// complete on disk: a new file under a random name beside it (".name." and six characters),
// written and flushed, then put in the old one's place by ReplaceFileW, or by MoveFileExW where
// there was none (and an entry put there meanwhile stays). A failure at any step removes the
// new file and leaves the old one as it was, under its name. 0, or the first error.
DWORD replace_file(FileSteps& steps, const std::wstring& directory, const std::wstring& name, const void* bytes,
                   DWORD size);

// Six characters for a file name no one can guess, from the system's random numbers.
std::wstring random_suffix();

}  // namespace win
