#pragma once
// Memory a real-time thread is about to write, made present beforehand.

#include <cstddef>

namespace sys {

// Makes the pages of [p, p + bytes) present and writes each once, keeping
// the contents: the first writes of a real-time thread then take no page
// fault. Nothing happens for a null `p` or zero bytes.
void prefault(void* p, std::size_t bytes) noexcept;

}  // namespace sys
