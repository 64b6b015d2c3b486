#pragma once
// The items of V7SETUP an entry compares itself, and the sections of the
// channel tests, filters and frequency average that read V7SETUP too. Both
// sides are compared as stored: the in-memory setup of system 0 through the
// table's writer, the stored record through its reader and the writer again,
// so that what the reader would not keep (a clamp, a fold) is no change.

#include "changelog/entry.h"

struct LoadedType;

namespace changelog {

// A sweep of system 0, point indexes of which the entry shows as frequencies.
struct Sweep {
    long start = 0, end = 0;  // Hz
    long points = 0;
    bool reverse = false;
};

class SetupSides {
  public:
    // Positions V7SETUP on the type; valid() is false when it holds none.
    SetupSides(LoadedType& loaded, const char* type_name);
    bool valid() const { return valid_; }

    long old_value(const char* field) const;  // normalised stored value
    long new_value(const char* field) const;  // in-memory value as stored
    long raw_value(const char* field) const;  // the stored value as it is
    std::string raw_text(const char* field) const;
    // The sweep as the type held it, and as the save stores it: each side's
    // points are frequencies of its own sweep.
    Sweep old_sweep() const;
    Sweep new_sweep() const;

  private:
    bool valid_ = false;
    MemoryRecord old_, new_, raw_;
};

// The frequency of a point of the sweep; an index beyond the sweep is taken
// at its nearer end.
double point_frequency(const Sweep& sweep, long index);

// Items 1 to 18: texts, sweep, output and compressor.
void log_general_items(Entry& e, const SetupSides& s, const char* type_name);
// The items of channel A, B or D (status, gain, multiplexer, smoothing,
// display, relative scale and gain; A also the sensitivity test).
void log_channel_items(Entry& e, const SetupSides& s, int channel);
// Channel C's items, the C2 smoothing, the resonance test and Re.
void log_channel_c_items(Entry& e, const SetupSides& s);
// The EBP items, after the backup line.
void log_ebp_items(Entry& e, const SetupSides& s);

void log_polarity_changes(Entry& e, const SetupSides& s);
void log_loudness_changes(Entry& e, const SetupSides& s);
void log_move_changes(Entry& e, const SetupSides& s, int channel);
// Gives back the stored filter type of the channel.
long log_filter_changes(Entry& e, const SetupSides& s, int channel);
void log_filter_limit_changes(Entry& e, const SetupSides& s, long f2_type, long f3_type,
                              long f4_type);
void log_io_switch_changes(Entry& e, const SetupSides& s);
void log_freq_average_changes(Entry& e, const SetupSides& s, const char* type_name);

// A raw tolerance in dB (negative: 0), and one line per group tolerance of
// V7F_AVE that differs from memory (counted by the caller).
float tolerance_to_db(std::int16_t raw);
void log_tolerance_changes(Entry& e, const std::int16_t (&stored)[30]);

}  // namespace changelog
