// Days to civil dates by the proleptic Gregorian calendar, in 400-year eras of 146097 days.
#include "util/calendar.h"

#include <limits>

namespace {

// Turns a 64-bit second count into std::tm fields with integer arithmetic. utcCalendar splits it
// into days and seconds of the day, then narrows the days to an era, a year that starts in March,
// a month and a day. localCalendar leaves the work to localtime_r where time_t is wide enough, and
// otherwise shifts the seconds by the zone's offset and calls utcCalendar.
constexpr int64_t DAY = 86400;
constexpr int64_t ERA_DAYS = 146097;

// Rounds down where plain division rounds toward zero, so that moments before 1970 fall in the
// right day: floorDiv(-1, 86400) is 0 - 1 = -1.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

bool utcCalendar(int64_t seconds, std::tm& out) {
    int64_t const days = floorDiv(seconds, DAY);
    // From the remainder, not days * DAY: that product overflows at the far ends.
    int64_t const secs = (seconds % DAY + DAY) % DAY;
    // Days since 0000-03-01, so that the leap day ends a year.
    int64_t const z = days + 719468;
    int64_t const era = floorDiv(z, ERA_DAYS);
    int64_t const dayOfEra = z - era * ERA_DAYS;
    // The terms take out the leap days before dividing by 365. On the era's last day, 146096 - 100
    // + 4 - 1 = 145999 gives year 399; without the last term it would give 400.
    int64_t const yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t const dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and five of them in a row last 153 days. Day 306 gives 1532 /
    // 153 = 10, which is January, and mday 306 - 306 + 1 = 1.
    int64_t const mp = (5 * dayOfYear + 2) / 153;
    int64_t const mday = dayOfYear - (153 * mp + 2) / 5 + 1;
    int64_t const month = mp < 10 ? mp + 3 : mp - 9;
    int64_t const year = yearOfEra + era * 400 + (month <= 2);
    // Checked before out is touched, so a failure leaves it as it was.
    if (year - 1900 < std::numeric_limits<int>::min() ||
        year - 1900 > std::numeric_limits<int>::max()) {
        return false;
    }
    bool const leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int BEFORE_MONTH[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    out = std::tm{};
    out.tm_year = int(year - 1900);
    out.tm_mon = int(month - 1);
    out.tm_mday = int(mday);
    out.tm_hour = int(secs / 3600);
    out.tm_min = int(secs / 60 % 60);
    out.tm_sec = int(secs % 60);
    // Counts from 0: 1 March of a leap year is 59 + 1 - 1 + 1 = 60.
    out.tm_yday = BEFORE_MONTH[month - 1] + int(mday) - 1 + (leap && month > 2);
    // 1970-01-01 was a Thursday.
    out.tm_wday = int(floorDiv(days + 4, 7) * -7 + days + 4);
    return true;
}

bool localCalendar(int64_t seconds, std::tm& out) {
    if constexpr (sizeof(std::time_t) >= sizeof(int64_t)) {
        std::time_t const when = static_cast<std::time_t>(seconds);
        return localtime_r(&when, &out) != nullptr;
    } else {
        constexpr int64_t lowest = std::numeric_limits<std::time_t>::min();
        constexpr int64_t highest = std::numeric_limits<std::time_t>::max();
        std::time_t const near = std::time_t(seconds < lowest    ? lowest
                                             : seconds > highest ? highest
                                                                 : seconds);
        std::tm zone{};
        if (localtime_r(&near, &zone) == nullptr) {
            return false;
        }
        long const offset = zone.tm_gmtoff;
        // The limit is moved by the offset instead of adding first, because the sum itself could
        // overflow.
        if ((offset > 0 && seconds > std::numeric_limits<int64_t>::max() - offset) ||
            (offset < 0 && seconds < std::numeric_limits<int64_t>::min() - offset)) {
            return false;
        }
        if (!utcCalendar(seconds + offset, out)) {
            return false;
        }
        // utcCalendar clears the whole struct, so the zone's fields can only be filled in after
        // it.
        out.tm_isdst = zone.tm_isdst;
        out.tm_gmtoff = zone.tm_gmtoff;
        out.tm_zone = zone.tm_zone;
        return true;
    }
}
