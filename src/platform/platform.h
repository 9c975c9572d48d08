// What the program needs of the operating system, in its own words.
// The logic includes only this header; each backend (sdl/, win32/, headless/)
// and the system services (posix/, win32/) implement it. No OS or SDL type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/last_failure.h"
#include "platform/output.h"

namespace platform {

// ---------------------------------------------------------------- images

// A picture handed to the window system: 0xAARRGGBB pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    int hot_x = 0;  // cursor hot spot; unused for the icon
    int hot_y = 0;
    const uint32_t* argb = nullptr;
};

// ---------------------------------------------------------------- events

enum class EventType : uint8_t {
    paint,        // the client area must be drawn again
    restored,     // the window came back from being minimised (width/height: client size)
    minimised,    // the window was minimised
    close,        // the user asked the window to close
    key_down,     // key: virtual-key code (8 Backspace, 13 Enter, 27 Escape, 37/39 arrows,
                  // 107/109 keypad +/-, 112.. F1.., 'A'..'Z', '0'..'9'; others outside that table)
    character,    // ch: one code page 1252 byte
    mouse_move,   // x, y: client-area position
    button_down,  // left button pressed
    button_up,    // left button released
    activate,     // assistive technology pressed a control (key: its PagePart::control)
};

struct Event {
    EventType type = EventType::paint;
    int32_t key = 0;
    uint8_t ch = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};

// Virtual-key codes the backends produce for keys the program names.
enum VirtualKey : int32_t {
    VKEY_BACK = 8,
    VKEY_TAB = 9,
    VKEY_RETURN = 13,
    VKEY_ESCAPE = 27,
    VKEY_SPACE = 32,
    VKEY_LEFT = 37,
    VKEY_RIGHT = 39,
    VKEY_INSERT = 45,
    VKEY_DELETE = 46,
    VKEY_ADD = 107,
    VKEY_SUBTRACT = 109,
    VKEY_F1 = 112,  // F1..F12 are 112..123
    VKEY_OEM_PLUS = 187,
    VKEY_OEM_MINUS = 189,
};

constexpr int WAIT_FOREVER = -1;

struct Size {
    int width = 0;
    int height = 0;
};

// A backend's own cursor, seen by the logic only as a handle; null means none.
struct CursorObject;
using Cursor = CursorObject*;
enum class SystemCursor : uint8_t { arrow, wait };

// ---------------------------------------------------------------- what is on the page

// The page as it is drawn, told to the backend for screen readers: its parts
// in reading order, each with the rectangle it covers. Texts are UTF-8.
enum class PagePartKind : uint8_t { text, button, progress_bar, folder_box };
struct PagePart {
    static constexpr int TEXT_SIZE = 600;  // a 199-byte code page 1252 text in UTF-8
    PagePartKind kind = PagePartKind::text;
    char name[TEXT_SIZE] = {};   // the text, the caption, or what the bar or box is for
    char value[TEXT_SIZE] = {};  // the bar's "NN%", the box's folder; empty for the others
    int x = 0;                   // client-area pixels
    int y = 0;
    int width = 0;
    int height = 0;
    bool enabled = true;
    bool is_default = false;  // the button Enter fires
    int control = -1;         // a button's id, which an activate event carries back
};
struct PageDescription {
    static constexpr int MAX_PARTS = 16;
    int page = -1;  // which page this is: a new value is a new page
    int count = 0;
    PagePart parts[MAX_PARTS];
};

// ---------------------------------------------------------------- backend

// One window, its events, presentation, cursors, message boxes and the
// desktop's "open this document" service. Exactly one backend is active.
class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    // Creates the one top-level window: not resizable, minimisable, the client
    // area of the given size (the caller has already reduced it to fit the
    // usable desktop), centred on the usable desktop area. The window is shown
    // at once; a paint event follows. False when no window can be made.
    virtual bool create_window(const char* title, int client_width, int client_height,
                               const Image& icon) = 0;
    virtual void hide_window() = 0;
    virtual void destroy_window() = 0;
    virtual bool has_window() const = 0;
    virtual void set_title(const char* title) = 0;
    virtual Size client_size() const = 0;
    // Usable desktop area (the screen less panels) and the window frame's
    // thickness: left/right border, bottom border, and caption plus top border.
    virtual Size usable_desktop_size() const = 0;
    virtual void frame_metrics(int& border_x, int& border_y, int& caption) const = 0;

    // Events: tested without waiting, delivered one at a time. pump_started
    // tells the backend that a new round of dispatching begins.
    virtual void pump_started() {}
    virtual bool event_pending() = 0;
    virtual bool next_event(Event& event) = 0;
    // Returns when an event is pending or timeout_ms has passed (never, for
    // WAIT_FOREVER).
    virtual void wait_event(int timeout_ms) = 0;

    // Copies columns x0..x1, rows y0..y1 (inclusive) of a 5-5-5 top-down
    // buffer unscaled to the same place of the client area.
    virtual void present(const uint16_t* pixels, int stride_bytes, int width, int height, int x0,
                         int y0, int x1, int y1) = 0;

    // Cursors. load_cursor gives null when the image cannot be used.
    virtual Cursor load_cursor(const Image& image) = 0;
    virtual Cursor system_cursor(SystemCursor which) = 0;
    virtual Cursor current_cursor() = 0;
    virtual void set_cursor(Cursor cursor) = 0;
    virtual void show_cursor(bool show) = 0;
    virtual void destroy_cursor(Cursor cursor) = 0;

    // Modal box with a caption, a text and one OK; returns when dismissed.
    virtual void message_box(const char* caption, const char* text) = 0;

    // Hands a file to the desktop's default application; never waits for it
    // and never goes through a shell.
    virtual void open_document(const char* path) = 0;

    // What the page now shows, after each frame. A backend that speaks to
    // screen readers keeps it to answer them; the others ignore it.
    virtual void describe_page(const PageDescription& page) { (void)page; }
};

// Chooses the backend by name ("sdl", "win32", "headless") and makes it
// current. False when no backend of that name is built in or it cannot
// start; either is said on standard error.
bool select_backend(const char* name);
// The backend a normal start uses: the system's window backend.
const char* default_backend_name();
Backend& backend();
// Installs a backend object directly (tests); null restores none.
void set_backend(Backend* backend);

// ---------------------------------------------------------------- files

// Path separator used when composing paths (Windows also accepts '/').
#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

// How paths and registry texts are held. On Windows UTF-8 (in its WTF-8
// form, platform/wtf8.h, so that any name the system gives comes back as the
// same name), reaching the system as UTF-16; elsewhere the system's own
// bytes, unchanged. Either way a text of the program's own (a message, a
// typed character) is code page 1252, so the two meet only in the wizard's
// folder box (wizard/shown_path.h).
#ifdef _WIN32
constexpr bool PATHS_ARE_UTF8 = true;
#else
constexpr bool PATHS_ARE_UTF8 = false;
#endif

// The process's working folder into out (capacity bytes, terminator
// included). False, with out empty, when it is not available or does not fit.
bool working_folder(char* out, size_t capacity);
// Creates one folder; false when it could not be made (it may exist).
bool make_folder(const char* path);
// Adds the owner's write permission, leaving the other bits alone. A
// symbolic link is never followed: for a link nothing changes (false).
bool make_writable(const char* path);
bool remove_file(const char* path);
// Opens a plain file for reading, as fopen(path, "rb") does, but never
// waits (a FIFO or a device could block for ever) and refuses anything that
// is not a plain file. The stream, or null.
std::FILE* open_plain_file(const char* path);
// fopen(path, mode) with the path as the program holds it (on Windows
// through the wide call): the stream, or null.
std::FILE* open_file(const char* path, const char* mode);
// Appends every byte of the plain file source_path to the stream (open for
// writing) behind what was written to it so far,
// holding at most a fixed amount of it in memory whatever its size. The
// number of bytes appended, or -1 when the source cannot be opened or is no
// plain file, or a read or write fails (the stream may then hold part of it).
int64_t append_file(std::FILE* stream, const char* source_path);
// Moves from onto to; fails when to already exists.
bool move_no_replace(const char* from, const char* to);
// Flushes a written stream's data to the disk.
bool flush_to_disk(std::FILE* stream);
// Makes what was done to the names in a folder (files made, replaced by a
// move, removed) durable: a power cut after true keeps them. A move is not
// durable before this, even when the moved file's content is.
bool flush_folder_entries(const char* folder_path);

// What a path names; a link is never followed (replacing it replaces the
// link itself).
enum class PathKind : uint8_t { missing, plain_file, folder, link, other };
struct PathInfo {
    PathKind kind = PathKind::missing;
    uint64_t size = 0;  // bytes of a plain file, else 0
};
// False when the system cannot tell (e.g. a folder on the way may not be
// searched); a name that does not exist is missing, not a failure.
bool path_info(const char* path, PathInfo& info);

// Calls found(name, context) for each plain file in folder whose name ends in
// "." + extension, the extension compared without regard to ASCII case.
// False when the folder cannot be read.
bool find_files_with_extension(const char* folder, const char* extension,
                               void (*found)(const char* name, void* context), void* context);

// A file being written that appears under its final name only when it is
// complete: until commit it has no name at all where the system allows
// (so a crash leaves nothing behind), else a hidden temporary name beside
// the target. commit moves it over the target in one step, after flushing it
// to the disk when durable is true (so that not even a power cut can leave
// the target empty); the move itself is durable once the target's folder is
// flushed (flush_folder_entries). discard drops it. Both release the object.
struct PendingFile;
PendingFile* pending_file_create(const char* target_path);
std::FILE* pending_file_stream(PendingFile* file);  // the stream to write
bool pending_file_commit(PendingFile* file, bool durable);
void pending_file_discard(PendingFile* file);
// A commit that may be tried again: busy when another program holds the
// target open (a sharing or lock violation, as an indexer or a virus scan
// does for a moment). Nothing changed then, and the file stays pending,
// written and closed (its stream is gone), for another try or a discard.
// Committed and failed release the object as pending_file_commit does.
enum class CommitResult : uint8_t { committed, busy, failed };
CommitResult pending_file_try_commit(PendingFile* file, bool durable);
// Drops every pending file not yet committed: the process is about to end
// without its normal shut-down (display or session lost).
void pending_files_drop_all();
// A commit hands the file it replaced to one worker thread that frees it
// (where the system lets a file outlive its name), so freeing a large file
// never holds up the next commit. begin_group starts a group of commits: it
// returns once the files replaced before the previous group are freed (those
// of the previous group may still be on their way). end waits for all and
// joins the worker (a later commit starts it again); the program ends it
// before it ends.
void replaced_files_begin_group();
void replaced_files_end();

// A file read at any offset without moving through it (the update package),
// opened once for many reads. source_file_open gives null when the path is
// missing, unreadable or not a regular file (a pipe or a device is refused
// at once, never waited on). With every_change no other program may change
// what it reads unseen: on Windows it is opened without write sharing, so a
// file another program holds open for writing is refused (an in_use error)
// and no other program can open it for writing while it is open; on Linux
// its state is taken once its last change is far enough in the past for
// any later write to change its time stamps (a file written a moment ago is
// waited for, at most a few seconds: one still being written then is
// refused, an in_use error), and source_file_unchanged compares.
struct SourceFile;
SourceFile* source_file_open(const char* path, bool every_change = false);
int64_t source_file_size(SourceFile* file);  // -1 when it cannot be told
// Reads exactly length bytes at offset; false when fewer can be read.
bool source_file_read(SourceFile* file, int64_t offset, void* buffer, size_t length);
// True when nothing has written the file since it was opened (its identity,
// size, change and modification times are as they were then), so every
// byte read from it so far is a byte it held when it was opened. False,
// recorded, when it changed or that cannot be told.
bool source_file_unchanged(SourceFile* file);
void source_file_close(SourceFile* file);

// Appends length bytes of source, from offset on, to a pending file (inside
// the system where it can, without passing them through the program). On
// false source_fault tells bytes that could not be read (true) from bytes
// that could not be written (false). Not to be mixed with writes through
// pending_file_stream.
bool pending_file_append(PendingFile* file, SourceFile* source, int64_t offset, int64_t length,
                         bool& source_fault);
// Starts moving what was written to the disk and returns at once, so that a
// durable commit later waits only for what is left. May do nothing.
void pending_file_start_write_back(PendingFile* file);

// Forces what was written to pending files to the disk, so that each can
// then be committed without durable and still never leave its target
// empty. Done once for all where the system can (one flush of their file
// system); false when any could not be flushed. The files stay pending.
bool pending_files_flush(PendingFile* const* files, int count);
// pending_files_flush started and waited for apart, so that the caller can
// write the next files meanwhile: where the system can, the flush runs on the
// worker thread that frees replaced files (before any file it still has to
// free); elsewhere wait does it. One flush at a time; the files are not
// touched (nor committed, nor discarded) until wait, which gives the result
// and records the failure when record_failure is set (a caller that drops
// the files needs no flush and no failure).
void pending_files_flush_start(PendingFile* const* files, int count);
bool pending_files_flush_wait(bool record_failure);
// Whether wait would return at once (always where wait does the flush).
bool pending_files_flush_ready();

// The file system holding path (a file or folder that exists): an identity
// shared by every path on it and the bytes this user may still fill there.
// False when path does not exist or the system cannot tell.
bool volume_free_space(const char* path, uint64_t& volume_id, uint64_t& free_bytes);

// The programs that hold the file at path open, as "name (pid N)" joined by
// ", ", into out (capacity bytes, terminator included): what stops a busy
// commit. False, with out empty, when the system cannot name any.
bool file_holders(const char* path, char* out, size_t capacity);

// ---------------------------------------------------------------- hashing

// SHA-256 as the system computes it (its cryptographic library: libcrypto,
// CNG on Windows), fed in pieces of any size.
constexpr size_t SHA256_BYTES = 32;
struct Sha256;
// A new hash; null, with the failure recorded, when the system gives none.
Sha256* sha256_create();
// Adds length bytes; false (recorded) when the system fails.
bool sha256_add(Sha256* hash, const void* data, size_t length);
// The digest of every byte added; false (recorded) when the system fails.
// The hash is spent either way: only sha256_destroy is left to call.
bool sha256_finish(Sha256* hash, unsigned char (&digest)[SHA256_BYTES]);
void sha256_destroy(Sha256* hash);

// ---------------------------------------------------------------- one run at a time

// Holds the update of the installation in folder for this program, so that a
// second updater started on it at the same time finds it taken: a file
// ".update-running" in the folder, locked while held, removed when let go,
// and let go by the system when the program ends in any way (a leftover of
// a killed run counts for nothing and is removed by the next). taken: the
// lock is held (release it with run_lock_release); held_elsewhere: another
// program holds it; not_possible: the folder takes no such file (it does
// not exist, or refuses new files), nothing is held and the run goes on to
// meet that in its own checks.
enum class LockResult : uint8_t { taken, held_elsewhere, not_possible };
struct RunLock;
RunLock* run_lock_take(const char* folder, LockResult& result);
void run_lock_release(RunLock* lock);

// ---------------------------------------------------------------- time

// Milliseconds since an arbitrary start; never goes back, whatever the
// wall clock does.
uint64_t monotonic_ms();
// Sleeps for ms milliseconds (a run without a window waiting for its next try).
void sleep_ms(int ms);

// ---------------------------------------------------------------- libraries

// The program's first call, before anything can load a library: on Windows
// every DLL loaded by name from now on (also by the system's own DLLs) comes
// from the system folder, never from the program's folder, where a download
// may have left one. Nothing elsewhere.
void restrict_library_search();

// ---------------------------------------------------------------- interruptions

// From here on Ctrl-C, SIGTERM and a hang-up no longer end the process: the
// first is recorded, and the program stops at its next safe point (between
// two files); a second ends it at once, dropping every pending file.
// Signals the starting process ignored stay ignored. Nothing on Windows.
void catch_interruptions();
// From here on a write to a pipe nobody reads fails (EPIPE) instead of
// ending the process. Nothing on Windows, where it always fails.
void ignore_broken_pipes();
// The signal's number once a stop was asked for, else 0.
int interruption();
// "SIGINT", "SIGTERM", "SIGHUP".
const char* interruption_name(int signal);

// ---------------------------------------------------------------- registry

// Values of a key below HKEY_LOCAL_MACHINE. The key path uses backslashes
// ("Software\\Company\\Product"); names and values are held as paths are
// (PATHS_ARE_UTF8). Reading succeeds only when the value is text, fits
// capacity bytes with its terminator, and the key can be written by this
// user (the program writes back what it read). Writing creates the key when
// needed and returns only once the value is on the disk (the file registry
// replaces its file in one step).
bool read_machine_value(const char* key_path, const char* value_name, char* buffer,
                        size_t capacity);
bool write_machine_value(const char* key_path, const char* value_name, const char* text);
// Where the key is found, for a person reading a log: the file on Linux,
// the key and the registry view it is in on Windows.
void machine_key_location(const char* key_path, char* out, size_t capacity);
// Whether the key is there at all (in either view on Windows), whatever
// this user may do with it: tells a missing key from a missing value after a
// read failed. Records no failure.
bool machine_key_exists(const char* key_path);

}  // namespace platform
