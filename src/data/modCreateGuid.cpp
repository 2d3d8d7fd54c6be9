#include "modCreateGuid.h"

#include <QUuid>

namespace modCreateGuid {

qint32 fncCreateGuid(QString &prmGuid)
{
    const QUuid uuid = QUuid::createUuid();
    // A null uuid means the random source failed; a caller must not get a
    // text that every other failure would share.
    if (uuid.isNull())
        return -1;
    prmGuid = uuid.toString(QUuid::WithBraces).toUpper();
    return 0;
}

} // namespace modCreateGuid
