// The 64-bit calendar: the fields gmtime_r gives (with this machine's 64-bit time_t), and
// the far dates the records table shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "util/calendar.h"

namespace {

// Holds utcCalendar to the C library's gmtime_r, field by field, over chosen edge times and a long
// sweep, then checks one far date as text and the times it must refuse. The seconds go into every
// message, since the loops call this helper for thousands of times. A failed ASSERT leaves only
// this helper, so the loop goes on to the next time.
void expectSameAsGmtime(int64_t seconds) {
    std::time_t const when = std::time_t(seconds);
    std::tm expect{}, got{};
    ASSERT_NE(gmtime_r(&when, &expect), nullptr) << seconds;
    ASSERT_TRUE(utcCalendar(seconds, got)) << seconds;
    EXPECT_EQ(got.tm_year, expect.tm_year) << seconds;
    EXPECT_EQ(got.tm_mon, expect.tm_mon) << seconds;
    EXPECT_EQ(got.tm_mday, expect.tm_mday) << seconds;
    EXPECT_EQ(got.tm_hour, expect.tm_hour) << seconds;
    EXPECT_EQ(got.tm_min, expect.tm_min) << seconds;
    EXPECT_EQ(got.tm_sec, expect.tm_sec) << seconds;
    EXPECT_EQ(got.tm_wday, expect.tm_wday) << seconds;
    EXPECT_EQ(got.tm_yday, expect.tm_yday) << seconds;
}

TEST(Calendar, UtcFieldsMatchGmtime) {
    // Among these are both sides of a day's end, the first and last second of 29 February 2000,
    // the limits of 32-bit time, and 146097 days before 1970, which is one full 400-year cycle.
    const int64_t cases[] = {0,
                             -1,
                             86399,
                             86400,
                             951782400,
                             951868799,
                             2147483647,
                             2147483648,
                             -2147483649,
                             4102444800,
                             4999999999,
                             -62135596800,
                             253402300799,
                             -86400 * 146097LL,
                             68043243391LL * 1000};
    for (int64_t s : cases) {
        expectSameAsGmtime(s);
    }
    // Every leap-year rule and every weekday, in steps that are not whole days.
    for (int64_t s = -40000000000LL; s < 40000000000LL; s += 7777777) {
        expectSameAsGmtime(s);
    }
}

TEST(Calendar, FarDatesConvertAndYearsPastTmDoNot) {
    std::tm t{};
    ASSERT_TRUE(utcCalendar(4999999999, t));
    char text[32];
    std::strftime(text, sizeof text, "%F %T", &t);
    EXPECT_STREQ(text, "2128-06-11 08:53:19");
    // So many seconds are about 292 billion years, more than the int in tm_year can hold.
    EXPECT_FALSE(utcCalendar(INT64_MAX, t));
    EXPECT_FALSE(utcCalendar(INT64_MIN, t));
}

} // namespace
