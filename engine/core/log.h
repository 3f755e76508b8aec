#pragma once
// Log lines, printf-style, one line each (the newline is added). Info goes to standard output,
// warnings and errors to standard error. Lines are written exactly as given: the game's status
// texts are fixed, so no prefix is added.
#define QUIMO_PRINTF(a, b) __attribute__((format(printf, a, b)))

void log_info(const char* format, ...) QUIMO_PRINTF(1, 2);
void log_warn(const char* format, ...) QUIMO_PRINTF(1, 2);
void log_error(const char* format, ...) QUIMO_PRINTF(1, 2);
