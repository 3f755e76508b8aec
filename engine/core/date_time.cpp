/*
 * Breaks Unix seconds into local calendar fields and formats them as text.
 */
#include "engine/core/date_time.h"

#include <cstdio>
#include <ctime>

DateTime DateTime::from_unix(int64_t seconds) {
    DateTime d;
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // When the conversion fails, the defaults stand: 1970-01-01 00:00:00, a Thursday.
    if (!localtime_r(&t, &tm)) return d;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.weekday = tm.tm_wday;
    return d;
}

DateTime DateTime::now() { return from_unix(int64_t(std::time(nullptr))); }

std::string DateTime::to_text() const {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}
