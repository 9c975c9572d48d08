// Files held open by other programs. A rename replaces a name whoever holds
// the old file open (the holder keeps reading the old content), so a commit
// is never busy here and there is no holder to name.
#include "platform/platform.h"

namespace platform {

CommitResult pending_file_try_commit(PendingFile* file, bool durable) {
    return pending_file_commit(file, durable) ? CommitResult::committed : CommitResult::failed;
}

bool file_holders(const char*, char* out, size_t capacity) {
    if (capacity > 0) out[0] = '\0';
    return false;
}

}  // namespace platform
