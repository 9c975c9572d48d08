// What a file that replaces another keeps of it. A move over a target
// (MoveFileExW) gives the target's name the moved file's own access list
// and attributes; a game whose installer let users write a settings file,
// or hid one, would lose that.
#pragma once

#include <string>

namespace platform::win32 {

// Gives file what target carries: its access list (its owner and group too
// where this process may set them: another user's owner needs privileges it
// does not take) and its hidden, system and not-indexed attributes. A new
// file's read-only mark is never kept (the run clears it on purpose) and its
// archive mark is always set (its content is new). A missing target, or one
// that is a link, gives the folder's inherited access list and no other
// attribute. False when the access list or the attributes could not be set.
bool take_over_metadata(const std::wstring& target, const std::wstring& file);

// Whether a failed replacement of target (error: GetLastError of the move)
// means that another program holds it open, a state that passes: a sharing
// or lock violation, or an access denial on a file this process could
// otherwise open for deletion.
bool held_by_another_program(unsigned long error, const std::wstring& target);

}  // namespace platform::win32
