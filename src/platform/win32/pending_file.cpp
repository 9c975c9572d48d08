// Files that replace their target in one step, never half-written. Windows
// has no unnamed files: the new content is written beside the target under
// a hidden temporary name and moved over it at commit.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/path_text.h"
#include "platform/win32/plain_file.h"
#include "platform/win32/replaced_file.h"

namespace platform {

struct PendingFile {
    // Null once the file is written and closed (a commit that met a busy
    // target closes it and leaves it pending).
    std::FILE* stream = nullptr;
    bool flushed = false;  // its content reached the disk
    std::wstring target;
    std::string target_name;  // as the program gave it, for failure reports
    std::wstring temporary;
    // Every open pending file, newest first, for pending_files_drop_all.
    PendingFile* next = nullptr;
};

namespace {

PendingFile* open_files = nullptr;

void forget(PendingFile* file) {
    for (PendingFile** link = &open_files; *link != nullptr; link = &(*link)->next) {
        if (*link == file) {
            *link = file->next;
            return;
        }
    }
}

std::wstring temporary_prefix(const std::wstring& target) {
    return L"." + win32::name_of(target) + L".updating-";
}

// The temporary sits in the target's own folder, so the final move is a
// rename within one volume.
std::wstring temporary_name(const std::wstring& target) {
    const std::wstring name = win32::name_of(target);
    const std::wstring folder = target.substr(0, target.size() - name.size());
    return folder + temporary_prefix(target) + std::to_wstring(GetCurrentProcessId());
}

bool process_is_gone(DWORD id) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process != nullptr) {
        DWORD code = 0;
        const bool ended = GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
        CloseHandle(process);
        return ended;
    }
    // Access denied means it exists (another user's); only an unknown id is gone.
    return GetLastError() == ERROR_INVALID_PARAMETER;
}

// A process killed between creating its temporary and moving it leaves that
// file behind; the next writer of the same target removes it once its
// process is gone.
void remove_stale_temporaries(const std::wstring& target) {
    const std::wstring name = win32::name_of(target);
    const std::wstring folder = target.substr(0, target.size() - name.size());
    const std::wstring prefix = temporary_prefix(target);
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileExW((folder + prefix + L"*").c_str(), FindExInfoBasic,
                                           &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring found = entry.cFileName;
        if (found.size() <= prefix.size() || found.compare(0, prefix.size(), prefix) != 0) continue;
        const wchar_t* digits = found.c_str() + prefix.size();
        wchar_t* end = nullptr;
        const unsigned long id = std::wcstoul(digits, &end, 10);
        if (end == digits || *end != L'\0' || id == 0 || id == GetCurrentProcessId()) continue;
        if (process_is_gone(static_cast<DWORD>(id))) {
            const std::wstring stale = folder + found;
            SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(stale.c_str());
        }
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
}

void delete_temporary(const std::wstring& temporary) { DeleteFileW(temporary.c_str()); }

HANDLE handle_of(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// Forces the file's content to the disk, whether its stream is still open
// or it was closed by an earlier try to commit it; error is the system's
// reason when it fails. Records nothing, so that another thread may run it.
bool flush_file_quietly(PendingFile* file, long& error) {
    if (file->flushed) return true;
    if (file->stream != nullptr) {
        const HANDLE handle = handle_of(file->stream);
        file->flushed = std::fflush(file->stream) == 0 && handle != INVALID_HANDLE_VALUE &&
                        FlushFileBuffers(handle) != 0;
    } else {
        const HANDLE handle =
            CreateFileW(file->temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        file->flushed = handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
        if (!file->flushed) error = static_cast<long>(GetLastError());
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        return file->flushed;
    }
    if (!file->flushed) error = static_cast<long>(GetLastError());
    return file->flushed;
}

bool flush_file(PendingFile* file) {
    long error = 0;
    if (flush_file_quietly(file, error)) return true;
    record_error(file->target_name.c_str(), error);
    return false;
}

// Closes the written file (flushed first when durable): it must be closed
// before it can be moved, as its writer asked no delete sharing.
bool close_written(PendingFile* file, bool durable) {
    bool ok = !durable || flush_file(file);
    if (file->stream != nullptr) {
        ok = std::fflush(file->stream) == 0 && ok;
        ok = std::fclose(file->stream) == 0 && ok;
        file->stream = nullptr;
    }
    return ok;
}

}  // namespace

PendingFile* pending_file_create(const char* target_path) {
    auto* file = new (std::nothrow) PendingFile();
    if (file == nullptr) return nullptr;
    if (!win32::path_to_wide(target_path, file->target) || file->target.empty() ||
        win32::name_of(file->target).empty()) {
        record_error(target_path, ERROR_INVALID_NAME);
        delete file;
        return nullptr;
    }
    file->target_name = target_path;
    remove_stale_temporaries(file->target);
    file->temporary = temporary_name(file->target);
    // Delete sharing lets pending_files_drop_all remove the name while the
    // stream is still open.
    const HANDLE handle =
        CreateFileW(file->temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        record_error(target_path, static_cast<long>(GetLastError()));
        delete file;
        return nullptr;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        delete_temporary(file->temporary);
        delete file;
        return nullptr;
    }
    file->stream = _fdopen(descriptor, "wb");
    if (file->stream == nullptr) {
        _close(descriptor);
        delete_temporary(file->temporary);
        delete file;
        return nullptr;
    }
    file->next = open_files;
    open_files = file;
    return file;
}

std::FILE* pending_file_stream(PendingFile* file) {
    return file != nullptr ? file->stream : nullptr;
}

// Windows has no copy between two open files inside the system: the bytes
// pass through one fixed buffer, whatever the size.
bool pending_file_append(PendingFile* file, SourceFile* source, int64_t offset, int64_t length,
                         bool& source_fault) {
    source_fault = false;
    if (file == nullptr || file->stream == nullptr || std::fflush(file->stream) != 0) return false;
    if (source == nullptr || offset < 0 || length < 0) {
        source_fault = true;
        return false;
    }
    const HANDLE to = handle_of(file->stream);
    if (to == INVALID_HANDLE_VALUE) return false;
    static unsigned char buffer[1 << 20];
    while (length > 0) {
        const DWORD chunk =
            length < int64_t{sizeof buffer} ? static_cast<DWORD>(length) : DWORD{sizeof buffer};
        // The package ends before the image does, or cannot be read.
        if (!source_file_read(source, offset, buffer, chunk)) {
            source_fault = true;
            return false;
        }
        if (!win32::write_all(to, buffer, chunk)) {
            record_error(file->target_name.c_str(), static_cast<long>(GetLastError()));
            return false;
        }
        offset += chunk;
        length -= chunk;
    }
    return true;
}

// Windows offers no "start writing back, do not wait": the system's lazy
// writer is already on its way, and FlushFileBuffers later waits for the
// rest.
void pending_file_start_write_back(PendingFile* file) {
    if (file != nullptr && file->stream != nullptr) std::fflush(file->stream);
}

// No call flushes a whole volume without administrator rights: each file
// is flushed on its own.
bool pending_files_flush(PendingFile* const* files, int count) {
    for (int i = 0; i < count; ++i)
        if (files[i] == nullptr || !flush_file(files[i])) return false;
    return true;
}

// A group's flush runs on a thread of its own while the caller copies the
// next group: each FlushFileBuffers waits for the disk. The thread is
// always waited for before the files are touched again. Where no thread
// can be started, the flush is made when its result is asked for (and not
// at all for files about to be dropped).
namespace {

struct GroupFlush {
    std::vector<PendingFile*> files;
    HANDLE thread = nullptr;
    bool ran = false;
    bool flushed = true;
    const PendingFile* failed = nullptr;  // and why, for the thread that waits
    long error = 0;
};
GroupFlush group_flush;

void run_group_flush() {
    group_flush.flushed = true;
    for (PendingFile* file : group_flush.files) {
        long error = 0;
        if (file == nullptr || !flush_file_quietly(file, error)) {
            group_flush.flushed = false;
            group_flush.failed = file;
            group_flush.error = error;
            break;
        }
    }
    group_flush.ran = true;
}

DWORD WINAPI group_flush_thread(void*) {
    run_group_flush();
    return 0;
}

}  // namespace

void pending_files_flush_start(PendingFile* const* files, int count) {
    pending_files_flush_wait(false);  // one at a time
    group_flush.files.assign(files, files + (count > 0 ? count : 0));
    group_flush.ran = false;
    group_flush.flushed = true;
    group_flush.failed = nullptr;
    group_flush.error = 0;
    group_flush.thread = CreateThread(nullptr, 0, group_flush_thread, nullptr, 0, nullptr);
}

bool pending_files_flush_ready() {
    return group_flush.thread == nullptr || WaitForSingleObject(group_flush.thread, 0) == WAIT_OBJECT_0;
}

bool pending_files_flush_wait(bool record_failure) {
    if (group_flush.thread != nullptr) {
        WaitForSingleObject(group_flush.thread, INFINITE);
        CloseHandle(group_flush.thread);
        group_flush.thread = nullptr;
    } else if (record_failure && !group_flush.ran) {
        run_group_flush();
    }
    const bool flushed = !group_flush.ran || group_flush.flushed;
    if (!flushed && record_failure && group_flush.failed != nullptr)
        record_error(group_flush.failed->target_name.c_str(), group_flush.error);
    group_flush.files.clear();
    group_flush.ran = false;
    return flushed || !record_failure;
}

// The new file takes over the old one's access list and attributes, then is
// moved over it with write-through: ReplaceFileW would keep those too, but
// it cannot be told to write through, and it swaps the old file away under
// a name of its own first.
CommitResult pending_file_try_commit(PendingFile* file, bool durable) {
    if (file == nullptr) return CommitResult::failed;
    bool ok =
        close_written(file, durable) && win32::take_over_metadata(file->target, file->temporary);
    if (ok && MoveFileExW(file->temporary.c_str(), file->target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        // A target another program holds open without delete sharing
        // refuses the move and keeps its old content; such a hold passes.
        const DWORD error = GetLastError();
        if (win32::held_by_another_program(error, file->target)) return CommitResult::busy;
        record_error(file->target_name.c_str(), static_cast<long>(error));
        ok = false;
    }
    forget(file);
    if (!ok) delete_temporary(file->temporary);
    delete file;
    return ok ? CommitResult::committed : CommitResult::failed;
}

bool pending_file_commit(PendingFile* file, bool durable) {
    switch (pending_file_try_commit(file, durable)) {
    case CommitResult::committed: return true;
    case CommitResult::busy: pending_file_discard(file); return false;
    case CommitResult::failed: return false;
    }
    return false;
}

void pending_file_discard(PendingFile* file) {
    if (file == nullptr) return;
    forget(file);
    if (file->stream != nullptr) std::fclose(file->stream);
    delete_temporary(file->temporary);
    delete file;
}

// Only marks the names for deletion: the system removes each file when the
// process ends and its handle closes. Nothing is allocated or released.
void pending_files_drop_all() {
    for (PendingFile* file = open_files; file != nullptr; file = file->next)
        DeleteFileW(file->temporary.c_str());
}

// A file open in another handle cannot be replaced by a move here (not even
// with delete sharing), so a commit cannot keep the old file alive: the move
// frees it, and there is nothing left for a worker to do.
void replaced_files_begin_group() {}
void replaced_files_end() {}

}  // namespace platform
