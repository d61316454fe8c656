// Mailboxes read into plain records: an mbox file, a Maildir, a folder of .eml
// files or one .eml file, only ever read.
#pragma once

#include "mail/message.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace qh3::mail {

// Hands `each` every mail of `source` in its order: an mbox's, else by file name
// (a Maildir's cur/ and new/ together). An mbox is read a mail at a time. False,
// with a message on `err` naming the source, where it cannot be read or holds no
// mailbox; the mails handed before then stand.
bool read_source(const std::string& source, const std::function<void(Message&&)>& each,
                 std::ostream& err);

// One mail's bytes as records; `source`, `number` and `file` are left to the caller.
Message read_message(std::string_view bytes);

// The text a mail program shows of an HTML part: tags dropped, entities decoded,
// <br>, <p>, <div> and the like as line ends, a <blockquote>'s lines after "> ".
std::string text_of_html(std::string_view html);

} // namespace qh3::mail
