// What the mail tests share: a mail's records as lines to compare whole, and the
// fixtures' folder.
#pragma once

#include "mail/message.h"

#include <string>
#include <vector>

namespace qh3::mail::test {

inline const std::string FIXTURES = QH3_MAIL_FIXTURES;
inline const std::string FORMS = QH3_EXAMPLE_FORMS;

// Every field of the records but the parts' whole content: its first line only.
std::string summary(const Message& m);

// The mails of a source, and what it said on failure.
struct Read {
    bool ok = false;
    std::vector<Message> mails;
    std::string err;
};
Read read_all(const std::string& source);

} // namespace qh3::mail::test
