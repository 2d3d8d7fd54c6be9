/*
 * Turns the mail client's isAvailable() answer into 1 or 0.
 */
#include "General.h"

namespace General {

qint32 fncMapiSignOn(MailClient &prmMapiSession)
{
    return prmMapiSession.isAvailable() ? 1 : 0;
}

} // namespace General
