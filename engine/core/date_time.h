#pragma once
// Local calendar date and time of day.
#include <cstdint>
#include <string>

struct DateTime {
    int year = 1970, month = 1, day = 1;  // month and day from 1
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;  // 0 = Sunday

    static DateTime now();
    static DateTime from_unix(int64_t seconds);  // in local time
    // "YYYY-MM-DD HH:MM:SS"
    std::string to_text() const;
};
