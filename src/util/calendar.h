// Calendar dates of 64-bit second counts, whatever the width of the C library's time_t.
#pragma once

#include <cstdint>
#include <ctime>

// UTC fields of `seconds` since 1970; false when the year does not fit std::tm.
bool utcCalendar(int64_t seconds, std::tm& out);
// Local-time fields, as localtime_r gives them where time_t holds 64 bits; with a narrower
// time_t, the zone's offset at the nearest representable moment applied to utcCalendar.
bool localCalendar(int64_t seconds, std::tm& out);
