/*
 * Appends printf-style output to a string by running vsnprintf twice, first to measure and then to
 * write straight into the grown string.
 */
#include "forms/form_text.h"

#include <cstdarg>
#include <cstdio>

namespace qh3 {

void append_format(std::string& form, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The measuring call uses up args, so the second call needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const std::size_t start = form.size();
        form.resize(start + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(form.data() + start, static_cast<std::size_t>(n) + 1, format, again);
        form.resize(start + static_cast<std::size_t>(n)); // drop vsnprintf's terminator
    }
    va_end(again);
}

} // namespace qh3
