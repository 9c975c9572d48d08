// A line for a person on a standard stream, on every system.
#include <string>

#include "platform/last_failure.h"
#include "platform/output.h"

namespace platform {

void write_line(Stream stream, const std::string& text) {
    const KeptFailure kept;
    std::string line = text;
    line += '\n';
    write_stream(stream, line.data(), line.size());
}

}  // namespace platform
