#pragma once
// The buffer records the engine asks for.

#include <vector>

#include "platform/audio/host.h"

namespace audio::testing {

// Inputs 0..5, then outputs 0..5.
inline std::vector<BufferInfo> six_and_six() {
    std::vector<BufferInfo> infos;
    for (int io = 0; io < 2; ++io)
        for (int ch = 0; ch < 6; ++ch) {
            BufferInfo b;
            b.is_input = io == 0;
            b.channel = ch;
            infos.push_back(b);
        }
    return infos;
}

}  // namespace audio::testing
