// Linked into every test program: a box, question or dialog shown while
// the program holds a unit of work or a lock of the office fails the test
// that showed it. In the program such a box holds every other program of
// the office for as long as it stays open.
#include "ProgramHolds.h"

#include <QTest>

namespace {

void failPrompt(const QString &what, const QStringList &held)
{
    const QByteArray message = QStringLiteral("A prompt waits for a person while the program holds %1: \"%2\"")
                                   .arg(held.join(QStringLiteral(", ")), what)
                                   .toUtf8();
    if (QTest::currentTestFunction()) {
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        return;
    }
    qFatal("%s", message.constData());
}

const bool installed = [] {
    ProgramHolds::setCheck(failPrompt);
    return true;
}();

} // namespace
