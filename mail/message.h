// A mail as plain records: what the tools need of one, with the mail library kept
// inside mail/. The reader knows nothing of forms; whoever reads the records decides
// which part holds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qh3::mail {

// One leaf part of a mail, in the order a mail program shows them.
struct Part {
    std::string content_type; // "text/plain", lower case
    std::string file_name;    // the attachment's name, decoded to UTF-8; empty when none
    bool attachment = false;  // given as an attachment, or given a name
    // For text/*: UTF-8, transfer encoding and format=flowed undone, line ends LF.
    // Otherwise the part's bytes, transfer encoding undone.
    std::string content;
    std::size_t forwarded = 0; // how many message/rfc822 parts it sits inside
    bool signed_part = false;  // inside multipart/signed: the signature itself is left out
};

struct Message {
    std::string source;               // the mailbox or file as the user named it
    std::size_t number = 0;           // 1-based place in the source: mbox order, else by file name
    std::string file;                 // a Maildir's or folder's file name; empty in an mbox
    std::string message_id;           // without its angle brackets; empty when none
    std::string from;                 // the sender's address (Reply-To's where given)
    std::string from_name;            // the sender's display name, UTF-8
    std::string subject;              // UTF-8
    std::string references;           // the References header, as given, for a reply to add to
    std::optional<std::int64_t> date; // from Date:, seconds since 1970 UTC
    // SHA-256 of the message as read (mbox quoting undone), in hex: the same mail in
    // two mailboxes, or in an mbox and a Maildir, has the same digest.
    std::string digest;
    std::vector<Part> parts;
    // What the reader saw but could not give as parts, each a sentence: an
    // encrypted body, a boundary that never closes, parts nested too deep, a mail cut
    // short.
    std::vector<std::string> notes;
};

} // namespace qh3::mail
