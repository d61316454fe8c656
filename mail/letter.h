// A letter written as an RFC 5322 file, for the coordinator's own mail program to
// send: `sendmail -t < FILE`, or an import.
#pragma once

#include <cstdint>
#include <string>

namespace qh3::mail {

struct Letter {
    std::string from;        // the sender's address
    std::string to;          // the judge's address
    std::string to_name;     // the judge's name, UTF-8; may be empty
    std::string subject;     // UTF-8
    std::string in_reply_to; // the Message-ID answered, without angle brackets; may be empty
    std::string references;  // the References to give, as the mail had them; may be empty
    std::int64_t date = 0;   // seconds since 1970 UTC: the caller's, so that letters repeat
    std::string message_id;  // without angle brackets: the caller's, for the same reason
    std::string body;        // UTF-8, lines ended by LF
};

// The letter's bytes, lines ended by LF as sendmail reads them on a Unix system.
// Nothing a field holds can add a header or a part: line ends and controls in the
// name and subject become spaces, what is no message ID is left out. Throws
// std::invalid_argument, naming it, for an address that is no address.
std::string letter_bytes(const Letter& letter);

// Whether `address` is a plain address (local@domain) a letter can go to.
bool is_address(std::string_view address);

} // namespace qh3::mail
