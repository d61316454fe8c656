// What the program draws: every call draws on the picture, and each flush works out
// what the terminal is sent, by the way of sending chosen when the console opens.
// Knows nothing of the terminal itself: the bytes go wherever the caller sends them.
#pragma once

#include "console/console.h"
#include "console/picture.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qh3 {

class Sender;

class Screen {
  public:
    enum class Sending {
        // On a screen: the cells that changed since the last flush, each reached the
        // cheapest way the terminal offers.
        frames,
        // Where the output is no screen (a file, a pipe, which keep a plain record of
        // the session), or the picture is switched off: what each call asked for.
        stream,
    };
    // `line_feed_returns`: "\n" reaches the terminal as CR LF.
    Screen(Sending sending, bool line_feed_returns);
    ~Screen();
    Screen(Screen&&) noexcept;
    Screen& operator=(Screen&&) noexcept;

    // Blanks the picture; the cursor goes to column 1, row 1.
    void clear();
    // 1-based; a position outside the mode's screen leaves the cursor alone.
    void go(int column, int row);
    // Bytes a terminal would act on are drawn as '?', and so is every byte past
    // ASCII but the letters allowed.
    void text(std::string_view bytes);
    // For a terminal that takes UTF-8: the code points of `letters` are drawn as they
    // are from now on, each taking the columns its byte in `widths` says (0: a mark
    // that joins the character before it). False, and nothing allowed, where
    // `letters` is no UTF-8 or its code points and the widths do not pair up.
    bool allow(std::string_view letters, std::string_view widths);
    // Whether `code` is one of the letters allowed.
    bool allows(char32_t code) const { return letter_of(code) != nullptr; }
    void set_mode(TextMode mode);
    // The window's size as last known; a smaller one shows fewer rows and columns.
    void window(int columns, int rows);
    // The terminal shows something else than what was sent: the next frame starts by
    // clearing it.
    void forget();
    // The terminal lost what it showed: the next flush draws all of the picture,
    // whatever the way of sending.
    void lose();
    // Appends to `out` what brings the terminal to what was drawn.
    void flush(std::string& out);

  private:
    struct Letter {
        char32_t code = 0;
        int width = 0;
    };
    static constexpr std::size_t MOST_LETTERS = 64;

    const Letter* letter_of(char32_t code) const;
    void draw(std::string_view character, int width);
    int mode_rows() const { return mode_ == TEXT_MODE_80x50 ? 50 : 25; }
    void next_row();

    std::unique_ptr<Sender> sender_;
    Picture picture_;
    Place cursor_;
    TextMode mode_ = TEXT_MODE_80x25;
    int window_columns_ = SCREEN_COLUMNS;
    int window_rows_ = 25;
    std::array<Letter, MOST_LETTERS> letters_{};
    std::size_t letter_count_ = 0;
};

} // namespace qh3
