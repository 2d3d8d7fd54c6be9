/*
 * Checks how description templates become texts. The first pair of functions expands a single
 * template with a counter and a moment; the second fills a test database with setting sections and
 * lets fncGetDescriptions pick, expand and gather them. A section has a Counter, the highest
 * number to look for, and numbered Description keys. The moment is passed in and fixed, so the
 * expected dates do not depend on the clock.
 */
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsSettings.h"
#include "modKarvelFunctions.h"

#include <QDateTime>
#include <QTest>

using modKarvelFunctions::fncExpandDescription;

class tst_Descriptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expand_data();
    void expand();
    void collect_data();
    void collect();

private:
    // Day, month, hour, minute and second all have one digit, which shows whether zeros are added,
    // and day and month differ, which shows a swap.
    const QDateTime m_now{QDate(2007, 3, 5), QTime(9, 4, 7)};
};

void tst_Descriptions::expand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("result");
    // The counter is the last number used: 4 is raised to 5 and then padded to the three places of
    // the run.
    QTest::newRow("counter padded") << "Brief %###" << 4 << "Brief 005" << 0;
    // 1234 becomes 1235. A run of two sets a minimum width and does not cut the number.
    QTest::newRow("number longer than the run") << "%##" << 1234 << "1235" << 0;
    // With counter -1 the percent sign and two # signs are dropped, and the third # stays as
    // ordinary text.
    QTest::newRow("no counter: run of two, one # left") << "%###" << -1 << "#" << 0;
    QTest::newRow("text right after the run stays") << "%###x" << 0 << "001x" << 0;
    QTest::newRow("blanks after the run go") << "%###   " << 0 << "001" << 0;
    // Compare the row above: blanks disappear when nothing follows them, but stay when text does.
    QTest::newRow("text further after the run stays") << "%### a" << 0 << "001 a" << 0;
    QTest::newRow("date in full") << "Scan %DD-%MM-%YYYY" << -1 << "Scan 05-03-2007" << 0;
    // Day 5, month 3 and year 07 run together into 5307.
    QTest::newRow("short forms") << "%D%M%YY" << -1 << "5307" << 0;
    // The case of the letter counts: %m is the minute here, while %M is the month.
    QTest::newRow("time") << "%h:%m:%s" << -1 << "09:04:07" << 0;
    // The x characters in the middle are not looked at; a Y at both ends of the four is enough for
    // the full year.
    QTest::newRow("run of four compares one letter") << "%YxxY" << -1 << "2007" << 0;
    // The text is changed although the result reports a failure, so a caller cannot count on
    // getting its template back.
    QTest::newRow("lone percent at the end") << "100%" << -1 << "100" << -1;
    QTest::newRow("unknown letters vanish") << "a%yb%xc" << -1 << "abc" << 0;
    QTest::newRow("no placeholder") << "Brief" << 3 << "Brief" << 0;
    // Thirty places are asked for, and twenty zeros plus the number 1 come out, 21 characters.
    QTest::newRow("wide run capped at twenty zeros") << QStringLiteral("%") + QString(30, QLatin1Char('#')) << 0
                                                     << QString(20, QLatin1Char('0')) + QStringLiteral("1") << 0;
}

void tst_Descriptions::expand()
{
    QFETCH(QString, text);
    QFETCH(int, counter);
    QFETCH(QString, expected);
    QFETCH(int, result);
    QCOMPARE(fncExpandDescription(text, counter, m_now), result);
    QCOMPARE(text, expected);
}

void tst_Descriptions::collect_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("keySearch");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("tabNames");
    // Offerte stands in both sections and is kept once, under the first. Each text has its tab
    // name at the same index in the second list.
    QTest::newRow("key search walks the sections of the type and tab, once per text")
        << "CLIENT^Brieven" << "" << true << QStringList{"Brief 05-03-2007", "Offerte", "Nota"}
        << QStringList{"Uit Description", "Uit Description", "In Description"};
    QTest::newRow("empty key is DossierMap") << "" << "" << true << QStringList{"Standaard"}
                                             << QStringList{"Empty description"};
    // No section matches NONE, so the search widens to all of them. HUGE is missing from the
    // result because its counter is refused. A tab name is what follows the first backslash of the
    // section name.
    QTest::newRow("unknown key walks every description section")
        << "NONE" << "" << true
        << QStringList{"Brief 05-03-2007", "Offerte", "Nota", "Factuur", "Binnengekomen", "Elders", "Archief", "Standaard", "Leeg"}
        << QStringList{"Uit Description", "Uit Description", "In Description", "In Description", "Post\\In Description",
                       "Post\\In Description", "Oud\\In Description", "Empty description", "Empty description"};
    // The section is the folder path with " Description" behind it, and here the tab name comes
    // back without that ending.
    QTest::newRow("folder path picks the one candidate")
        << "CLIENT" << "CLIENT\\Post\\In" << false << QStringList{"Binnengekomen"} << QStringList{"Post\\In"};
    QTest::newRow("folder path of one part falls back") << "CLIENT" << "In" << false << QStringList{"Leeg"}
                                                        << QStringList{"notabname"};
    QTest::newRow("folder path that is the fallback itself") << "CLIENT" << "Empty description" << false
                                                             << QStringList() << QStringList();
    // The counter is a 16-bit number; a larger one is refused, not walked
    // one query per number.
    QTest::newRow("counter beyond 16 bits is refused") << "HUGE^Brieven" << "" << true << QStringList() << QStringList();
}

void tst_Descriptions::collect()
{
    QFETCH(QString, key);
    QFETCH(QString, folder);
    QFETCH(bool, keySearch);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, tabNames);
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    clsSettings s;
    s.setDbConnection(db->connection());
    // QVERIFY inside a lambda returns from the lambda only: a failed save marks the test as
    // failed, but the remaining puts still run.
    auto put = [&s](const char *section, const char *k, const char *v) {
        QVERIFY(s.SaveSetting(QString::fromUtf8(section), QString::fromUtf8(k), QString::fromUtf8(v)));
    };
    // The counter says 3 while Description2 is left out, so a gap in the numbers must be skipped.
    // The expected lists above follow the order of these puts, so moving them changes the result.
    put("CLIENT^Brieven\\Uit Description", "Counter", "3");
    put("CLIENT^Brieven\\Uit Description", "Description1", "Brief %DD-%MM-%YYYY");
    put("CLIENT^Brieven\\Uit Description", "Description3", "Offerte");
    put("CLIENT^Brieven\\In Description", "Counter", "2");
    put("CLIENT^Brieven\\In Description", "Description1", "Offerte");
    put("CLIENT^Brieven\\In Description", "Description2", "Nota");
    put("CLIENT^Facturen\\In Description", "Counter", "1");
    put("CLIENT^Facturen\\In Description", "Description1", "Factuur");
    put("CLIENT\\Post\\In Description", "Counter", "1");
    put("CLIENT\\Post\\In Description", "Description1", "Binnengekomen");
    put("OTHER\\Post\\In Description", "Counter", "1");
    put("OTHER\\Post\\In Description", "Description1", "Elders");
    put("CLIENT\\Oud\\In Description", "Counter", "1");
    put("CLIENT\\Oud\\In Description", "Description1", "Archief");
    put("DossierMap\\Empty description", "Counter", "1");
    put("DossierMap\\Empty description", "Description1", "Standaard");
    put("CLIENT\\Empty description", "Counter", "1");
    put("CLIENT\\Empty description", "Description1", "Leeg");
    // 200000 is beyond even 65535, and Description1 is there so that a walk that did start would
    // find something.
    put("HUGE^Brieven\\Uit Description", "Counter", "200000");
    put("HUGE^Brieven\\Uit Description", "Description1", "Groot");

    QStringList found;
    QStringList names;
    // The return value stays empty in each row, also where nothing is found. Counter -1 leaves
    // numbering out, while dates are still filled in from m_now.
    QCOMPARE(modKarvelFunctions::fncGetDescriptions(found, db->connection(), key, folder, keySearch, &names, -1, m_now),
             QString());
    QCOMPARE(found, descriptions);
    QCOMPARE(names, tabNames);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_Descriptions)
#include "tst_Descriptions.moc"
