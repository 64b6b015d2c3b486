#pragma once
// The records of a job and the type its limits are made for may show a
// channel on different scales: records stored before the type went over to
// dB SPL, or on another SPL range (another microphone sensitivity or gain).
// The curves of a record shown in dB SPL are stored shifted down to the top
// of their range, like the type's own curves; the statistics, the stepping
// page, the limit checks and new limits would each mix the two. The records'
// channel curves are brought onto the scale the type's curves are held on as
// they are read, and the windows show the type's scale; the scans still
// select the records that were stored like the first one.

#include <cstdint>
#include <string>

struct LoadedType;

// After the type scan, with the first record as the reference: works out
// what brings the records onto the type's scale, brings the first record's
// curves over and shows the type's SPL scale. Nothing changes where a
// channel's scales are not both in dB, or for a job without windows (`kind`
// 5) or without the type as stored.
void take_records_onto_type_scale(LoadedType& loaded, int kind);
// The channel curves of a record just read (in input_data) onto the type's
// scale.
void bring_record_onto_type_scale(LoadedType& loaded);
// For the time of a scan, the SPL switches of the reference record, which
// the scan compares each record with.
class RecordScaleForScan {
  public:
    explicit RecordScaleForScan(LoadedType& loaded);
    ~RecordScaleForScan();
    RecordScaleForScan(const RecordScaleForScan&) = delete;
    RecordScaleForScan& operator=(const RecordScaleForScan&) = delete;

  private:
    LoadedType& loaded_;
    std::int16_t shown_[4];
};
// The codes a group's curves of the statistics and the working limits are
// held below their stored scale while the job runs (the type's own shift).
int type_held_steps(const LoadedType& loaded, int group);
