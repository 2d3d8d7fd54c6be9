/*
 * Checks, from small tables of input and expected result, how captured window elements turn into
 * one string of search values separated by semicolons. The tests build on each other: a text is
 * split into words, a token string leaves some of them out, and a whole capture is then held
 * against recorded screens. Qt Test runs a table-driven test once for each row its _data method
 * adds. The last test puts several screens in one collection, to fix which of them decides and how
 * they are numbered.
 */
#include "ScreenMatch.h"
#include "TestMain.h"

#include <QTest>

// The words of an element, the word choice of a recorded row, and the
// match of a capture against the recorded screens of a type.
class tst_ScreenMatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void words_data();
    void words();
    void searchValue_data();
    void searchValue();
    void match_data();
    void match();
    void theFirstMatchingScreenDecides();

private:
    struct Row {
        QString className;
        QString fieldDescription;
        qint32 fieldOrder = 0;
        QString searchTokens;
    };
};

void tst_ScreenMatch::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << "Jan de Vries" << QStringList{"Jan", "de", "Vries"};
    // Spaces at both ends give no words, but the second of two inner spaces does. Word numbers in
    // a token string count that empty word too.
    QTest::newRow("two spaces keep an empty word")
        << "  Jan  de Vries " << QStringList{"Jan", "", "de", "Vries"};
    QTest::newRow("indentation is no word") << "      12345" << QStringList{"12345"};
    // The result is a list of one empty string, not an empty list.
    QTest::newRow("empty text is one empty word") << "" << QStringList{""};
    QTest::newRow("a tab is part of a word") << "a\tb c" << QStringList{"a\tb", "c"};
}

void tst_ScreenMatch::words()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(ScreenMatch::fncWords(text), words);
}

void tst_ScreenMatch::searchValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("value");
    const QString jan = QStringLiteral("Jan de Vries");
    QTest::newRow("no tokens: every word") << jan << "" << "Jan de Vries";
    QTest::newRow("blank tokens: every word") << jan << "  " << "Jan de Vries";
    // Tokens name the words to leave out, not those to keep, counted from 1.
    QTest::newRow("one left out") << jan << "1" << "de Vries";
    QTest::newRow("two left out") << jan << "1;3" << "de";
    // After xlast the number is a count from the end: 1 drops only Vries, where a plain 1 would
    // drop Jan.
    QTest::newRow("xlast;1") << jan << "xlast;1" << "Jan de";
    QTest::newRow("XLAST in capitals") << jan << "XLAST;1" << "Jan de";
    QTest::newRow("xlast alone keeps all") << jan << "xlast" << "Jan de Vries";
    QTest::newRow("xlast beyond the words") << jan << "xlast;5" << "";
    // 2.5 becomes 2, so "de" goes; rounding half up would give 3 and drop Vries.
    QTest::newRow("half rounds to even") << jan << "2.5" << "Jan Vries";
    QTest::newRow("not a number leaves nothing out") << jan << "abc;" << "Jan de Vries";
    // With three words only 1 to 3 mean anything; other numbers are ignored and do not fail.
    QTest::newRow("number out of range") << jan << "7;-1;0" << "Jan de Vries";
    QTest::newRow("runs of spaces become one") << "a  b" << "" << "a b";
    // The words are "a", "" and "b", so 2 removes the empty one and b stays. Without tokens the
    // result is the same, as the row above shows.
    QTest::newRow("the empty word left out") << "a  b" << "2" << "a b";
    // The indentation is gone before counting: 4711 is word 1 and Jansen word 2.
    QTest::newRow("indented element") << "      4711 Jansen" << "2" << "4711";
}

void tst_ScreenMatch::searchValue()
{
    QFETCH(QString, text);
    QFETCH(QString, tokens);
    QFETCH(QString, value);
    QCOMPARE(ScreenMatch::fncSearchValue(text, tokens), value);
}

namespace {

clsScreenSetting element(const QString &className, const QString &text)
{
    clsScreenSetting made;
    made.setClass(className);
    made.setWindowText(text);
    return made;
}

} // namespace

void tst_ScreenMatch::match_data()
{
    QTest::addColumn<QList<clsScreenSetting>>("capture");
    // Tokens may themselves hold semicolons, hence the bar between the parts.
    QTest::addColumn<QStringList>("screen"); // class|description|order|tokens per row
    QTest::addColumn<QString>("values");

    const QList<clsScreenSetting> capture{element("Medi", "Patiënt"), element("label", "   Jansen J."),
                                          element("text", "   1234"), element("text", "   de Vries")};
    // The order is the value's place in the result, whatever the order of the rows. Order 1 gives
    // Jansen (word 2, J., left out), order 3 gives 1234, and the unused place 2 stays empty
    // between the semicolons.
    QTest::newRow("order 3 then order 1")
        << QList<clsScreenSetting>{element("Medi", "Patiënt"), element("text", "1234"), element("label", "Jansen J.")}
        << QStringList{"Medi|||", "text|Nummer|3|", "label|Naam|1|2"} << "Jansen;;1234";
    // Both rows claim place 2: Jansen J. is written first and 1234 replaces it. Place 1 has no row
    // and stays empty.
    QTest::newRow("the later of two rows for one field stays")
        << capture << QStringList{"Medi|||", "label|Naam|2|", "text|Nummer|2|"} << ";1234";
    QTest::newRow("an empty first value keeps the places after it")
        << capture << QStringList{"Medi|||", "label|Naam|2|", "text|Nummer|1|1"} << ";Jansen J.";
    // The label row yields no value but still stands opposite the second element, so the text row
    // meets the third, 1234.
    QTest::newRow("a row without a field is skipped but keeps its place")
        << capture << QStringList{"Medi|||", "label|||", "text|Nummer|1|"} << "1234";
    QTest::newRow("a row the capture lacks gives nothing")
        << capture << QStringList{"Medi|||", "label|||", "text|||", "text|||", "text|Naam|1|"} << "";
    QTest::newRow("another first class matches nothing")
        << capture << QStringList{"Other|||", "label|Naam|1|"} << "";
    // The semicolon separates values, so one inside a value turns into a space. The third row has
    // no element opposite it, yet its order 2 still adds an empty second place.
    QTest::newRow("a semicolon in a value moves nothing")
        << QList<clsScreenSetting>{element("Medi", "x"), element("text", "a;b")}
        << QStringList{"Medi|||", "text|Naam|1|", "Medi|Nummer|2|"} << "a b;";
    QTest::newRow("class names count letter case")
        << capture << QStringList{"medi|||", "label|Naam|1|"} << "";
    // For this class the value comes from the title, as the row names no field: the second
    // bracketed part up to its comma, put in the second place.
    QTest::newRow("title brackets")
        << QList<clsScreenSetting>{element("AfxFrameOrView42", "X [a] [Jansen, J.] [y]")}
        << QStringList{"AfxFrameOrView42|||"} << ";Jansen";
    // The two places remain even when the title has no second bracketed part.
    QTest::newRow("title with too few brackets")
        << QList<clsScreenSetting>{element("AfxFrameOrView42", "X [a]")} << QStringList{"AfxFrameOrView42|||"}
        << ";";
    QTest::newRow("nothing captured") << QList<clsScreenSetting>() << QStringList{"Medi|||"} << "";
}

void tst_ScreenMatch::match()
{
    QFETCH(QList<clsScreenSetting>, capture);
    QFETCH(QStringList, screen);
    QFETCH(QString, values);
    clsAllScreens screens;
    // A screen made by hand: no database to load it from.
    clsScreen &made = screens.Add(QStringLiteral("Kaart"), QStringLiteral("Medi"), DbConnection(),
                                  QStringLiteral("key1"), 1);
    for (const QString &row : screen) {
        // Empty parts are kept by split, so "Medi|||" gives four. A row needs all three bars, or
        // at(3) runs past the end; an empty order reads as 0.
        const QStringList parts = row.split(QLatin1Char('|'));
        made.Add(0, parts.at(0), QString(), parts.at(1), parts.at(2).toInt(), parts.at(3), QString());
    }
    QCOMPARE(ScreenMatch::fncGetSearchValues(capture, screens), values);
}

void tst_ScreenMatch::theFirstMatchingScreenDecides()
{
    clsAllScreens screens;
    // Without elements a screen is passed over.
    screens.Add(QStringLiteral("Leeg"), QStringLiteral("Medi"), DbConnection(), QStringLiteral("key1"), 1);
    clsScreen &first = screens.Add(QStringLiteral("Kaart"), QStringLiteral("Medi"), DbConnection(),
                                   QStringLiteral("key2"), 2);
    // Neither row of this screen names a field, so it matches the capture without yielding a
    // value.
    first.Add(1, QStringLiteral("Medi"), QString(), QString(), 0, QString(), QStringLiteral("1"));
    first.Add(2, QStringLiteral("label"), QString(), QString(), 0, QString(), QStringLiteral("2"));
    clsScreen &second = screens.Add(QStringLiteral("Lijst"), QStringLiteral("Medi"), DbConnection(),
                                    QStringLiteral("key3"), 3);
    second.Add(3, QStringLiteral("Medi"), QString(), QString(), 0, QString(), QStringLiteral("3"));
    // This row would give Jansen if the second screen were tried, so an empty result proves that
    // it was not.
    second.Add(4, QStringLiteral("label"), QString(), QStringLiteral("Naam"), 1, QString(), QStringLiteral("4"));
    const QList<clsScreenSetting> capture{element("Medi", "Patiënt"), element("label", "Jansen")};
    // The first screen yields nothing, and still the second is not tried.
    QCOMPARE(ScreenMatch::fncGetSearchValues(capture, screens), QString());
    QCOMPARE(screens.Count(), 3);
    QCOMPARE(screens.Item(QStringLiteral("key3"))->ScreenName(), QStringLiteral("Lijst"));
    // A number picks a screen by its position from 1, a string picks by key: position 2 is Kaart,
    // and key 2 its label row.
    QCOMPARE(screens.Item(2)->Item(QStringLiteral("2"))->Class(), QStringLiteral("label"));
    // Removing the first screen moves the others up, so Kaart goes from position 2 to 1 although
    // it was added with the number 2.
    screens.Remove(1);
    QCOMPARE(screens.Item(1)->ScreenName(), QStringLiteral("Kaart"));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_ScreenMatch)
#include "tst_ScreenMatch.moc"
