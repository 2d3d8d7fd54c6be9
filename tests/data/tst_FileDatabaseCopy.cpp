#include "DbConnection.h"
#include "FileDatabaseCopy.h"
#include "PreparedStatement.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

// The functions a file database converts copied values with must give
// what the copy row by row gives for every value they take, and fail the
// statement for every value they cannot convert so (the copy then goes row
// by row). A wrong byte at a text's end would pass unnoticed otherwise:
// the import copies millions of values through them.
class tst_FileDatabaseCopy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void copiedValues_data();
    void copiedValues();

private:
    QTemporaryDir m_dir;
    DbConnection m_db;
};

void tst_FileDatabaseCopy::initTestCase()
{
    QString why;
    m_db = DbConnection::openSqlite(m_dir.filePath(QStringLiteral("functions.db")), &why, {.createIfMissing = true});
    QVERIFY2(!m_db.isNull(), qPrintable(why));
    const DbError added = addCopiedValueFunctions(m_db);
    QVERIFY2(!added.isError(), qPrintable(added.text()));
}

void tst_FileDatabaseCopy::copiedValues_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type"); // what the engine holds afterwards; empty: the statement fails
    QTest::addColumn<QVariant>("copied");

    const QString text = QStringLiteral("axcopiedtext");
    const QString number = QStringLiteral("axcopiednumber");
    const QString yesNo = QStringLiteral("axcopiedyesno");
    const QString id = QStringLiteral("axwholeid");
    QTest::newRow("text: null") << text << QVariant() << "null" << QVariant();
    QTest::newRow("text: blanks of every kind at both ends")
        << text << QVariant(QStringLiteral("\u00a0\t Brief  1\u3000\u2028\n")) << "text"
        << QVariant(QStringLiteral("Brief  1"));
    QTest::newRow("text: blanks only") << text << QVariant(QStringLiteral(" \u3000\t")) << "null" << QVariant();
    QTest::newRow("text: empty") << text << QVariant(QString(QLatin1String(""))) << "null" << QVariant();
    QTest::newRow("text: letters of several bytes at the ends")
        << text << QVariant(QStringLiteral("é \u20ac\U0001F600")) << "text" << QVariant(QStringLiteral("é \u20ac\U0001F600"));
    QTest::newRow("text: a whole number") << text << QVariant(qint64(-42)) << "text" << QVariant(QStringLiteral("-42"));
    QTest::newRow("text: a fraction") << text << QVariant(2.5) << "" << QVariant();
    QTest::newRow("text: binary") << text << QVariant(QByteArray("ab")) << "" << QVariant();
    QTest::newRow("text: a NUL inside") << text << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << ""
                                        << QVariant();
    QTest::newRow("number: a whole number") << number << QVariant(qint64(7)) << "integer" << QVariant(qint64(7));
    // A column of whole numbers takes no fraction and no text that is not a
    // number: the copy row by row refuses the row with its reason.
    QTest::newRow("number: a fraction") << number << QVariant(2.5) << "" << QVariant();
    QTest::newRow("number: a whole fraction") << number << QVariant(3.0) << "integer" << QVariant(qint64(3));
    QTest::newRow("number: a text with blanks") << number << QVariant(QStringLiteral(" -20240103 ")) << "integer"
                                                << QVariant(qint64(-20240103));
    QTest::newRow("number: a text that is no number") << number << QVariant(QStringLiteral("x-1")) << "" << QVariant();
    QTest::newRow("number: more digits than a number holds")
        << number << QVariant(QStringLiteral("99999999999999999999")) << "" << QVariant();
    QTest::newRow("number: an empty text") << number << QVariant(QStringLiteral("  ")) << "integer" << QVariant(qint64(0));
    QTest::newRow("number: binary") << number << QVariant(QByteArray("1")) << "" << QVariant();
    QTest::newRow("yes/no: FALSE") << yesNo << QVariant(QStringLiteral("FALSE")) << "integer" << QVariant(qint64(0));
    QTest::newRow("yes/no: 0") << yesNo << QVariant(QStringLiteral("0")) << "integer" << QVariant(qint64(0));
    QTest::newRow("yes/no: empty") << yesNo << QVariant(QString(QLatin1String(""))) << "integer" << QVariant(qint64(0));
    QTest::newRow("yes/no: 0 after a blank") << yesNo << QVariant(QStringLiteral(" 0")) << "integer" << QVariant(qint64(1));
    QTest::newRow("yes/no: ja") << yesNo << QVariant(QStringLiteral("ja")) << "integer" << QVariant(qint64(1));
    QTest::newRow("yes/no: 2") << yesNo << QVariant(qint64(2)) << "integer" << QVariant(qint64(1));
    QTest::newRow("yes/no: null") << yesNo << QVariant() << "null" << QVariant();
    QTest::newRow("id: a whole number") << id << QVariant(qint64(12)) << "integer" << QVariant(qint64(12));
    QTest::newRow("id: a text") << id << QVariant(QStringLiteral("12")) << "" << QVariant();
}

void tst_FileDatabaseCopy::copiedValues()
{
    QFETCH(QString, function);
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QFETCH(QVariant, copied);
    // The value as a column holds it, without a column's affinity.
    PreparedStatement read(m_db, QStringLiteral("select typeof(v), v from (select %1(?) as v)").arg(function));
    const bool ran = read.exec({value}) && read.next();
    if (type.isEmpty()) {
        QVERIFY(!ran);
        return;
    }
    QVERIFY2(ran, qPrintable(read.lastError().text()));
    QCOMPARE(read.value(0).toString(), type);
    if (copied.isNull()) {
        QVERIFY(read.value(1).isNull());
    } else {
        QCOMPARE(read.value(1).toString(), copied.toString());
        // As the copy row by row makes it of the same value.
        if (function == QLatin1String("axcopiedtext") && value.metaType().id() == QMetaType::QString)
            QCOMPARE(read.value(1).toString(), value.toString().trimmed());
    }
}

ARCHIVON_TEST_APPLESS_MAIN(tst_FileDatabaseCopy)
#include "tst_FileDatabaseCopy.moc"
