#include "console/screen.h"

#include "common/text.h"

#include <algorithm>

namespace qh3 {

static_assert(SCREEN_COLUMNS == PICTURE_COLUMNS);

// What reaches the terminal of what the program draws. The drawing calls come as
// they are made, for a way of sending that passes them on; a flush sends the rest.
class Sender {
  public:
    Sender() = default;
    virtual ~Sender() = default;
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    virtual void cleared() {}
    virtual void went(Place /*from*/, Place /*to*/) {}
    virtual void wrote(char /*c*/, Place /*cell*/) {}
    virtual void line_end() {}
    virtual void forget() {}
    // The row whose line end moves everything up.
    virtual int bottom(int mode_rows, int window_rows) const = 0;
    virtual void lose() = 0;
    virtual void flush(std::string& out, const Picture& picture, Place cursor, int columns,
                       int rows) = 0;
};

namespace {

constexpr std::string_view CLEAR_SCREEN = "\x1b[H\x1b[2J";

ShownScreen::LineEnd line_end_of(bool line_feed_returns) {
    return line_feed_returns ? ShownScreen::LineEnd::returns : ShownScreen::LineEnd::down;
}

// A frame sends what changed since the last: the calls themselves are not sent.
class Frames final : public Sender {
  public:
    explicit Frames(bool line_feed_returns) { shown_.line_end(line_end_of(line_feed_returns)); }
    void cleared() override { shown_.forget(); }
    void forget() override { shown_.forget(); }
    // The screen's own rows scroll, not the window's.
    int bottom(int mode_rows, int /*window_rows*/) const override { return mode_rows; }
    void lose() override { shown_.forget(); }
    void flush(std::string& out, const Picture& picture, Place cursor, int columns,
               int rows) override {
        shown_.update(out, picture, cursor, columns, rows);
    }

  private:
    ShownScreen shown_; // what the terminal shows
};

// The calls' own bytes, in the order they came; a terminal that lost what it showed
// still gets the picture, whole.
class Stream final : public Sender {
  public:
    explicit Stream(bool line_feed_returns) { shown_.line_end(line_end_of(line_feed_returns)); }
    void cleared() override {
        bytes_ += CLEAR_SCREEN;
        at_cursor_ = true;
    }
    void went(Place from, Place to) override {
        if (!at_cursor_ || from.column != to.column || from.row != to.row) {
            append_format(bytes_, "\x1b[%d;%dH", to.row, to.column);
        }
        at_cursor_ = true;
    }
    void wrote(char c, Place cell) override {
        bytes_ += c;
        // Where a terminal puts the cursor after the last column varies.
        at_cursor_ = at_cursor_ && cell.column < SCREEN_COLUMNS;
    }
    void line_end() override { bytes_ += '\n'; }
    // The terminal's own rows scroll.
    int bottom(int /*mode_rows*/, int window_rows) const override { return window_rows; }
    void lose() override {
        bytes_.clear();
        redraw_ = true;
    }
    void flush(std::string& out, const Picture& picture, Place cursor, int columns,
               int rows) override {
        if (redraw_) {
            redraw_ = false;
            shown_.forget();
            shown_.update(out, picture, cursor, columns, rows);
        } else {
            out += bytes_;
        }
        bytes_.clear();
    }

  private:
    std::string bytes_;
    // The terminal's cursor is known to stand where the program's does.
    bool at_cursor_ = false;
    bool redraw_ = false;
    ShownScreen shown_; // only for a redraw
};

} // namespace

Screen::Screen(Sending sending, bool line_feed_returns)
    : sender_(sending == Sending::frames
                  ? std::unique_ptr<Sender>(std::make_unique<Frames>(line_feed_returns))
                  : std::make_unique<Stream>(line_feed_returns)) {}

Screen::~Screen() = default;
Screen::Screen(Screen&&) noexcept = default;
Screen& Screen::operator=(Screen&&) noexcept = default;

void Screen::clear() {
    sender_->cleared();
    picture_.clear();
    cursor_ = {};
}

void Screen::go(int column, int row) {
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > mode_rows()) {
        return;
    }
    // The picture keeps the screen's rows; a short window shows fewer.
    sender_->went(cursor_, {column, row});
    cursor_ = {column, row};
}

void Screen::text(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            sender_->line_end();
            cursor_.column = 1;
            next_row();
            continue;
        }
        if (cursor_.column > SCREEN_COLUMNS) {
            cursor_.column = 1; // on to the next row, as the terminal wraps
            next_row();
        }
        const char shown = shown_as(c);
        sender_->wrote(shown, cursor_);
        picture_.put(cursor_.column, cursor_.row, shown);
        ++cursor_.column;
    }
}

void Screen::set_mode(TextMode mode) {
    // The window keeps its size; leaving the tall mode resets the screen as the
    // display would.
    if (mode == TEXT_MODE_80x25 && mode_ == TEXT_MODE_80x50) {
        clear();
    }
    mode_ = mode;
    forget(); // what a mode switch leaves is not taken on trust
}

void Screen::window(int columns, int rows) {
    window_columns_ = columns;
    window_rows_ = rows;
}

void Screen::forget() {
    sender_->forget();
}

void Screen::lose() {
    sender_->lose();
}

void Screen::flush(std::string& out) {
    sender_->flush(out, picture_, cursor_, window_columns_, std::min(window_rows_, mode_rows()));
}

void Screen::next_row() {
    const int bottom = sender_->bottom(mode_rows(), window_rows_);
    if (cursor_.row < bottom) {
        ++cursor_.row;
    } else {
        picture_.scroll(bottom);
    }
}

} // namespace qh3
