// Makes a chosen nothrow allocation of this test program fail, to reach the
// out-of-memory paths of the code under test.
#pragma once

#include <cstddef>

namespace render_test {

// The next nothrow `new` of exactly size bytes returns null; every other
// allocation works. One failure per call.
void fail_nothrow_allocation_of(std::size_t size);

}  // namespace render_test
