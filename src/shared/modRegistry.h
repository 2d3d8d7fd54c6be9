#pragma once

#include "MailClient.h"

// Which mail program the desktop uses.
namespace modRegistry {

enum MailProgram : qint16 {
    MailOutlook = 0,
    MailOutlookExpress = 1,
    MailLotusNotes = 2,
    MailTobit = 3,
    MailOther = 4,
};

// The code of the desktop's mail program (the handler of mailto:
// addresses), by its name without regard to case or surrounding blanks;
// MailOther for any other program and when none is set.
qint16 fncGetMailClient(MailClient &prmClient = MailClient::instance());

} // namespace modRegistry
