#pragma once

// The folders and programs a test program or benchmark was built with. The
// build writes them into one generated source of that program
// (z950_build_paths in cmake/Z950.cmake): in the compile command of every
// object they would keep the compiler cache from sharing the objects between
// clones of the tree. A program that names one its build did not write
// fails to link.
extern const char* const z950_source_dir_path;
extern const char* const z950_test_data_path;
extern const char* const z950_station_path;
extern const char* const z950_program_path;
extern const char* const z950_shipped_program_path;
extern const char* const z950_jack_station_path;

#define Z950_SOURCE_DIR z950_source_dir_path
#define Z950_TEST_DATA z950_test_data_path
#define Z950_STATION z950_station_path
#define Z950_PROGRAM z950_program_path
#define Z950_SHIPPED_PROGRAM z950_shipped_program_path
#define Z950_JACK_STATION z950_jack_station_path
