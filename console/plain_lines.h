// The screens in plain mode: lines in reading order, each written once, for a
// screen reader or a braille display to take in as they come. Knows nothing of the
// terminal: the bytes go wherever the caller sends them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qh3 {

class PlainLines {
  public:
    // Bytes a terminal would act on are written as '?', and so is every byte past
    // ASCII but the characters `letter` allows, which are written as they are; "\n"
    // ends the line, and where none stands open it is left out.
    void text(std::string_view bytes, const std::function<bool(char32_t)>& letter = {});
    // Where a line stands open, it is ended: what follows starts a line of its own.
    void end_line();
    // The last character of the open line taken back, as a terminal's line editing
    // does; nothing at its start.
    void rub_out();
    bool line_open() const { return open_ > 0; }
    // Appends to `out` what was written since the last flush.
    void flush(std::string& out);

  private:
    std::string unsent_;
    std::size_t open_ = 0; // characters on the line that stands open
};

} // namespace qh3
