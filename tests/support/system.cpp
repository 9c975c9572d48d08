// The parts of the system helpers that need no system header.
#include "support/system.h"

#include <cstdlib>

namespace testing_support {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    set_environment(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    set_environment(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

}  // namespace testing_support
