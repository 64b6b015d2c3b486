#pragma once
// The engine's services that the type database calls through its link
// table (typedb/links.h): the composition root installs them.

// The highest usable stimulus frequency of the current sample rate.
int engine_max_frequency();
