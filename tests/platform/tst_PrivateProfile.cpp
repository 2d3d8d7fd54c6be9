/*
 * Checks PrivateProfile::writeValue() by comparing whole files: each row gives the bytes before,
 * the value to set and the exact bytes expected after. The value is then read back through a new
 * PrivateProfile, with section and key in another case than they were written.
 */
#include "PrivateProfile.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Setting one key of an INI file that a person keeps: only that key's line
// changes, and what the reader then finds is what was set.
class tst_PrivateProfile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writeValue_data();
    void writeValue();
};

void tst_PrivateProfile::writeValue_data()
{
    QTest::addColumn<QByteArray>("before"); // "-": no file
    QTest::addColumn<QString>("value");     // null: the key goes
    QTest::addColumn<QByteArray>("after");

    const QByteArray mine = "; mine\n[settings]\narchivondb=/a.db\nHelpAddress=http://help\n\n[other]\nx=1\n";
    QTest::newRow("a key replaced, the rest kept")
        << mine << "/b.db" << QByteArray("; mine\n[settings]\narchivondb=/b.db\nHelpAddress=http://help\n\n[other]\nx=1\n");
    QTest::newRow("a key removed, the rest kept")
        << mine << QString() << QByteArray("; mine\n[settings]\nHelpAddress=http://help\n\n[other]\nx=1\n");
    // The new line goes after the section's last key and before the blank line that separates it
    // from the next section.
    QTest::newRow("a key added at its section's end")
        << QByteArray("[Settings]\nHelpAddress=h\n\n[other]\nx=1\n") << "/b.db"
        << QByteArray("[Settings]\nHelpAddress=h\narchivondb=/b.db\n\n[other]\nx=1\n");
    // The remaining line takes the caller's spelling of the key, while the section header keeps
    // its own.
    QTest::newRow("keys and sections without case, a second equal key goes")
        << QByteArray("[SETTINGS]\nARCHIVONDB=/a.db\narchivondb=/c.db\n") << "/b.db"
        << QByteArray("[SETTINGS]\narchivondb=/b.db\n");
    QTest::newRow("a comment naming the key stays")
        << QByteArray("[settings]\n;archivondb=/old.db\n") << "/b.db"
        << QByteArray("[settings]\n;archivondb=/old.db\narchivondb=/b.db\n");
    // The section is missing, so it is added at the end of the file together with the key.
    QTest::newRow("the same key in another section stays")
        << QByteArray("[other]\narchivondb=/x.db\n") << "/b.db"
        << QByteArray("[other]\narchivondb=/x.db\n[settings]\narchivondb=/b.db\n");
    QTest::newRow("no file: made") << QByteArray("-") << "/b.db" << QByteArray("[settings]\narchivondb=/b.db\n");
    QTest::newRow("removing from no section changes nothing")
        << QByteArray("[other]\nx=1\n") << QString() << QByteArray("[other]\nx=1\n");
}

void tst_PrivateProfile::writeValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archivondesk.ini"));
    // The inner scope closes the file, and so flushes it, before writeValue() opens the path.
    if (before != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QString why;
    QVERIFY2(PrivateProfile::writeValue(path, QStringLiteral("settings"), QStringLiteral("archivondb"), value, &why),
             qPrintable(why));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after);
    // After a removal the value is a null string, which QString treats as equal to an empty one.
    QCOMPARE(PrivateProfile(path).value(QStringLiteral("Settings"), QStringLiteral("ArchivonDb")), value);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_PrivateProfile)
#include "tst_PrivateProfile.moc"
