#include "console/screen.h"

#include "common/text.h"
#include "common/utf8.h"

#include <algorithm>
#include <optional>
#include <span>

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
    // A character's bytes at `cell`, taking `width` columns (0 for a mark).
    virtual void wrote(std::string_view /*bytes*/, Place /*cell*/, int /*width*/) {}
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
    void wrote(std::string_view bytes, Place cell, int width) override {
        bytes_ += bytes;
        // Where a terminal puts the cursor after the last column varies.
        at_cursor_ = at_cursor_ && cell.column + width - 1 < SCREEN_COLUMNS;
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
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (c == '\n') {
            sender_->line_end();
            cursor_.column = 1;
            next_row();
            ++at;
            continue;
        }
        const std::optional<Utf8Char> read =
            static_cast<unsigned char>(c) < 0x80 || letter_count_ == 0 ? std::nullopt
                                                                       : utf8_at(bytes.substr(at));
        const Letter* letter = read ? letter_of(read->code) : nullptr;
        if (letter == nullptr) {
            const char shown = shown_as(c);
            draw({&shown, 1}, 1);
            ++at;
            continue;
        }
        draw(bytes.substr(at, read->size), letter->width);
        at += read->size;
    }
}

bool Screen::allow(std::string_view letters, std::string_view widths) {
    std::array<Letter, MOST_LETTERS> found{};
    std::size_t count = 0;
    std::size_t next_width = 0;
    for (std::size_t at = 0; at < letters.size(); ++next_width) {
        const std::optional<Utf8Char> read = utf8_at(letters.substr(at));
        if (!read || next_width >= widths.size()) {
            return false;
        }
        const int width = static_cast<unsigned char>(widths[next_width]);
        if (width > 2) {
            return false;
        }
        at += read->size;
        // ASCII is drawn as it always is; C1 controls would act.
        if (read->code >= 0xA0 && count < found.size()) {
            found.at(count++) = {read->code, width};
        }
    }
    if (next_width != widths.size()) {
        return false;
    }
    letters_ = found;
    letter_count_ = count;
    return true;
}

const Screen::Letter* Screen::letter_of(char32_t code) const {
    const auto allowed = std::span(letters_).first(letter_count_);
    const auto found = std::ranges::find(allowed, code, &Letter::code);
    return found == allowed.end() ? nullptr : &*found;
}

void Screen::draw(std::string_view character, int width) {
    if (width == 0) {
        // A mark joins the character before the cursor; with none on the row, it goes.
        if (picture_.join(cursor_.column - 1, cursor_.row, character)) {
            sender_->wrote(character, cursor_, 0);
        }
        return;
    }
    if (cursor_.column + width - 1 > SCREEN_COLUMNS) {
        cursor_.column = 1; // on to the next row, as the terminal wraps
        next_row();
    }
    sender_->wrote(character, cursor_, width);
    picture_.put(cursor_.column, cursor_.row, Cell(character, width));
    cursor_.column += width;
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
