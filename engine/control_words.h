#pragma once
// The control-word link to the instrument: words on outputs 5 (data line) and
// 6 (mode line), status words on input 5. Each transfer is one stream of its
// own; a stream that delivers no buffers takes the broken-link path.

#include <cstdint>

void send_data_block();
void send_data_block_paced();
void send_reset_word();
// 1 sends mode word 1, any other value mode word 0.
void send_mode_word(int mode);
void send_io_block();
// 0 when a status word arrived, -1 when none did.
int send_io_block_read_status();
void send_i2c_enable_begin();
void send_i2c_enable_end();

// Sets the instrument's I/O block from words 64..71.
void write_instrument_outputs();
// -1 when no status word arrived, 0 when one did (then in engine_state.instrument_status).
int read_instrument_inputs();

// Callback side: one buffer of output 5 (line 4) or output 6 (line 5), and
// one buffer of input 5.
void encode_control_words(std::int32_t* out, int line, int n);
void decode_instrument_status(const std::int32_t* in, int n);
// True while the running transfer's word (or its read-back) is still due.
bool transfer_still_pending();
