/*
 * Builds single lines of text by setting a nick, address, host, directory, date or name between
 * fixed words. Each function works from its arguments alone and returns a new string without a
 * line end. Apart from the lock mark, no setting is cut: a long one gives a long line, and
 * measuring it is left to the caller.
 */
#include "contest/settings_lines.h"

namespace qh3 {

std::string id_questions_line(std::string_view nick) {
    return " -questions about ID numbers should be sent to " + std::string(nick) + " at";
}

std::string voting_questions_line(std::string_view nick) {
    return " -questions about the voting system should be sent to " + std::string(nick) + " at";
}

std::string address_line(std::string_view email) {
    return "    " + std::string(email);
}

std::string host_line(std::string_view host) {
    return " " + std::string(host) + ".";
}

std::string veteran_path_line(std::string_view host, std::string_view dir) {
    return "       " + std::string(host) + " " + std::string(dir) + " and";
}

std::string rookie_path_line(std::string_view host, std::string_view dir) {
    // Seven blanks, the host and one blank stand before the veteran path, hence 8 plus the host's
    // length: with a host of 12 characters both paths start in column 21.
    return std::string(8 + host.size(), ' ') + std::string(dir);
}

std::string players_path_line(std::string_view host, std::string_view dir) {
    return "       " + std::string(host) + " " + std::string(dir);
}

std::string players_dir_line(std::string_view dir) {
    return " All players can be found under " + std::string(dir) + " on";
}

std::string welcome_line(std::string_view contest_name) {
    return "Welcome to the " + std::string(contest_name) + " Voter Program";
}

std::string lock_mark_field(std::string_view mark) {
    constexpr std::size_t field = LOCK_MARK_WIDTH + 2;
    // Cut first, or the subtraction below would wrap for a mark longer than the field.
    mark = mark.substr(0, field);
    // Halving rounds down: in ten columns a mark of five gets two blanks on the left and three on
    // the right.
    const std::size_t left = (field - mark.size()) / 2;
    return std::string(left, ' ') + std::string(mark) +
           std::string(field - left - mark.size(), ' ');
}

std::string due_line(std::string_view date) {
    return " -all voting forms are due by " + std::string(date);
}

std::string finish_by_line(std::string_view date) {
    return " [ ] I will finish this form before " + std::string(date) + ".";
}

std::string examples_line(std::string_view file_name) {
    return " The text file " + std::string(file_name) +
           " has examples of what comments should look like.";
}

std::string next_edition_line(std::string_view edition) {
    return " make " + std::string(edition) +
           " even better.  The 'Other comments :' part is the place";
}

std::string send_to_line(std::string_view email, std::string_view nick) {
    return " [ ] I will send this form to " + std::string(email) + " so that " + std::string(nick) +
           " can put";
}

std::string player_row(std::string_view name, std::uint32_t kb, std::string_view archive_base) {
    const std::string size = "(" + std::to_string(kb) + "k)";
    std::string row = "    " + std::string(name);
    // Blanks push the size to the right edge: a name of 10 with "(850k)" gets 12 blanks and ends
    // in column 32. The sums are compared before anything is subtracted, so a name too long gets
    // no blanks and moves the rest of the row right.
    if (row.size() + size.size() < 4 + PLAYER_NAME_AND_SIZE) {
        row.append(4 + PLAYER_NAME_AND_SIZE - row.size() - size.size(), ' ');
    }
    row += size + " " + std::string(archive_base);
    // A short base name is filled up so that ".zip" keeps its column; a longer one pushes it
    // right.
    if (archive_base.size() < ARCHIVE_BASE_NAME) {
        row.append(ARCHIVE_BASE_NAME - archive_base.size(), ' ');
    }
    return row + ".zip";
}

} // namespace qh3
