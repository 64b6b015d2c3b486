#pragma once
// A JACK server's ports as the "jack" backend of the driver list: six inputs
// and six outputs connected to the ports jack.txt names, at the server's
// rate, buffer size and port latencies.

namespace audio {

inline constexpr const char* kJackBackend = "jack";

// Registers the backend; whoever composes the program calls it once.
void register_jack_backend();

}  // namespace audio
