/*
 * Runs the list, text, date and number functions of SimpelFunc, plus the GUID generator, against
 * tables of input and expected output. Most tests come as a pair: a data function declares typed
 * columns and adds rows, and the matching test fetches one row and compares the result. The row
 * values are streamed in column order, so a column, its QFETCH and its place in the rows have to
 * change together. Some of the functions write back into their argument, and those tests check
 * that variable. The date and number tests also change the process-wide default locale, which is
 * put back after every row.
 */
#include "SimpelFunc.h"
#include "TestMain.h"
#include "modCreateGuid.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace SimpelFunc;

namespace {

// A separator of two characters. The rows that use it show where a function searches for the whole
// pair and where its result differs from that for a one-character separator.
const QString crlf = QStringLiteral("\r\n");

// A list whose separators lie far beyond the 16-bit character range.
const QString longFirst = QString(35000, QLatin1Char('x'));
// Both long strings must be defined above the lists built from them, because objects at namespace
// scope in one file are initialised in order of definition.
const QString longSecond = QString(10000, QLatin1Char('y'));
// The separators sit at positions 35000 and 45001, both above 32767, so a position held in a
// signed 16-bit integer would go wrong. The three items are 35000, 10000 and 1 characters long.
const QString longList = longFirst + QLatin1Char(';') + longSecond + QStringLiteral(";z");
const QString longCrLfList = longFirst + crlf + longSecond;

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in order of declaration. A
// slot whose name ends in _data supplies the rows for the slot without that ending, so the two
// names must stay in step. Since the class is defined in a .cpp file, its moc output has to be
// included at the end.
class tst_SimpelFunc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot of this name after each test function and after each data row, also
    // when the row failed.
    void cleanup();

    void countItems_data();
    void countItems();
    void getItem_data();
    void getItem();
    void replaceItem_data();
    void replaceItem();
    void deleteItem_data();
    void deleteItem();
    void listWithManyItemsIsRebuiltInOrder();

    void cutAtNull_data();
    void cutAtNull();
    void formatDate_data();
    void formatDate();
    void safeFileName_data();
    void safeFileName();
    void wholeNumber_data();
    void wholeNumber();

    void createGuid();
    void userInList_data();
    void userInList();
};

void tst_SimpelFunc::cleanup()
{
    // formatDate() and wholeNumber() set the default locale, which lasts for the whole process.
    // Without this reset, later rows and tests would run under the locale of the row before them.
    QLocale::setDefault(QLocale::c());
}

// The expected count is one more than the number of separators found from left to right, where a
// search resumes behind the previous match.
void tst_SimpelFunc::countItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<qint32>("expected");

    // Empty text counts as one empty item, so the count never drops to 0 in these rows.
    QTest::newRow("empty text") << QString() << QStringLiteral(";") << 1;
    QTest::newRow("no separator") << QStringLiteral("a") << QStringLiteral(";") << 1;
    QTest::newRow("three items") << QStringLiteral("a;b;c") << QStringLiteral(";") << 3;
    QTest::newRow("separator alone") << QStringLiteral(";") << QStringLiteral(";") << 2;
    QTest::newRow("separator at end") << QStringLiteral("a;") << QStringLiteral(";") << 2;
    // The first match takes positions 0 and 1. The one character left cannot hold another ";;", so
    // there is one separator and the count is 2. Counting overlapping matches would give 3.
    QTest::newRow("overlapping occurrences counted once")
        << QStringLiteral(";;;") << QStringLiteral(";;") << 2;
    QTest::newRow("overlapping letters counted once")
        << QStringLiteral("aaaa") << QStringLiteral("aaa") << 2;
    QTest::newRow("separator compared with case")
        << QStringLiteral("aXbxc") << QStringLiteral("x") << 2;
    QTest::newRow("CR LF list") << QStringLiteral("ab\r\ncd\r\n") << crlf << 3;
    // The pair must occur as a whole: a CR and an LF that stand apart leave the text as one item.
    QTest::newRow("lone CR and LF are no CR LF")
        << QStringLiteral("ab\rcd\nef") << crlf << 1;
    // An empty string matches at every position, so it needs a rule of its own: the text is then
    // one item, whatever its length.
    QTest::newRow("empty separator does not split") << QStringLiteral("abc") << QString() << 1;
    QTest::newRow("empty separator on empty text") << QString() << QString() << 1;
    QTest::newRow("separator beyond 32767") << longList << QStringLiteral(";") << 3;
    QTest::newRow("CR LF beyond 32767") << longCrLfList << crlf << 2;
}

void tst_SimpelFunc::countItems()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(qint32, expected);

    QCOMPARE(fncCountItems(text, separator), expected);
}

// Items are numbered from 1. An index of 0 or lower returns the whole text, and an index past the
// last item returns an empty string rather than an error.
void tst_SimpelFunc::getItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    const QString semi = QStringLiteral(";");
    QTest::newRow("first item") << QStringLiteral("a;;c") << 1 << semi << QStringLiteral("a");
    // The expected QString() is a null string, but Qt's comparison treats null and empty strings
    // as equal. These rows therefore do not settle which of the two the function returns.
    QTest::newRow("empty item between separators") << QStringLiteral("a;;c") << 2 << semi << QString();
    QTest::newRow("last item") << QStringLiteral("a;;c") << 3 << semi << QStringLiteral("c");
    QTest::newRow("past last item") << QStringLiteral("a;;c") << 4 << semi << QString();
    QTest::newRow("far past last item") << QStringLiteral("a;b") << 1000 << semi << QString();
    QTest::newRow("empty text") << QString() << 1 << semi << QString();
    QTest::newRow("empty item after separator at end") << QStringLiteral("a;") << 2 << semi << QString();
    QTest::newRow("empty item before separator at start") << QStringLiteral(";b") << 1 << semi << QString();
    QTest::newRow("index 0 gives whole text") << QStringLiteral("a;b;c") << 0 << semi << QStringLiteral("a;b;c");
    QTest::newRow("negative index gives whole text") << QStringLiteral("a;b;c") << -3 << semi << QStringLiteral("a;b;c");
    QTest::newRow("index 0 with CR LF gives whole text")
        << QStringLiteral("ab\r\ncd") << 0 << crlf << QStringLiteral("ab\r\ncd");
    QTest::newRow("CR LF first item") << QStringLiteral("ab\r\ncd") << 1 << crlf << QStringLiteral("ab");
    QTest::newRow("CR LF second item") << QStringLiteral("ab\r\ncd") << 2 << crlf << QStringLiteral("cd");
    QTest::newRow("lone LF stays inside CR LF item")
        << QStringLiteral("a\nb\r\nc") << 1 << crlf << QStringLiteral("a\nb");
    // The match from the left takes the first two characters, so item 1 is empty and item 2 is the
    // remaining ";". A search from the right would make item 2 empty.
    QTest::newRow("overlapping separator found from the left")
        << QStringLiteral(";;;") << 2 << QStringLiteral(";;") << semi;
    QTest::newRow("separator compared with case")
        << QStringLiteral("aXbxc") << 1 << QStringLiteral("x") << QStringLiteral("aXb");
    // With an empty separator the whole text is item 1, in line with the count of 1 in
    // countItems_data(), and any later item is past the end.
    QTest::newRow("empty separator first item") << QStringLiteral("abc") << 1 << QString() << QStringLiteral("abc");
    QTest::newRow("empty separator later item") << QStringLiteral("abc") << 2 << QString() << QString();
    QTest::newRow("first item longer than 32767") << longList << 1 << semi << longFirst;
    QTest::newRow("item behind separator beyond 32767") << longList << 2 << semi << longSecond;
    QTest::newRow("last item behind two long items") << longList << 3 << semi << QStringLiteral("z");
    QTest::newRow("CR LF item beyond 32767") << longCrLfList << 2 << crlf << longSecond;
}

void tst_SimpelFunc::getItem()
{
    QFETCH(QString, text);
    QFETCH(qint32, index);
    QFETCH(QString, separator);
    QFETCH(QString, expected);

    QCOMPARE(fncGetItem(text, index, separator), expected);
}

// Besides the plain replacement, the rows fix what happens outside the list: an index past the end
// pads with empty items, and index 0 adds the value in front without replacing anything.
void tst_SimpelFunc::replaceItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    const QString semi = QStringLiteral(";");
    const QString abc = QStringLiteral("a;b;c");
    const QString x = QStringLiteral("X");
    QTest::newRow("middle item") << abc << x << 2 << semi << QStringLiteral("a;X;c");
    QTest::newRow("first item") << abc << x << 1 << semi << QStringLiteral("X;b;c");
    QTest::newRow("last item") << abc << x << 3 << semi << QStringLiteral("a;b;X");
    // The list has three items, so item 4 is added empty and X becomes item 5, which gives two
    // separators in a row before the X.
    QTest::newRow("past end pads with empty items") << abc << x << 5 << semi << QStringLiteral("a;b;c;;X");
    QTest::newRow("index 0 puts value in front") << abc << x << 0 << semi << QStringLiteral("X;a;b;c");
    // An empty first value would leave ";b;c", but the expected text has lost that leading
    // separator, so the list shrinks from three items to two. In the middle of the list, as in the
    // next row, both separators stay.
    QTest::newRow("empty value at index 1 drops leading separator") << abc << QString() << 1 << semi << QStringLiteral("b;c");
    QTest::newRow("empty value in middle keeps both separators") << abc << QString() << 2 << semi << QStringLiteral("a;;c");
    // Empty text already counts as one empty item. Item 2 is added empty and X becomes item 3,
    // hence two separators and not three.
    QTest::newRow("empty text padded") << QString() << x << 3 << semi << QStringLiteral(";;X");
    QTest::newRow("empty items kept") << QStringLiteral(";;c") << x << 3 << semi << QStringLiteral(";;X");
    // The value goes in as it is, so a separator inside it splits it: the list grows from three
    // items to four, and what was item 3 is now item 4.
    QTest::newRow("separator in value not escaped") << abc << QStringLiteral("x;y") << 2 << semi << QStringLiteral("a;x;y;c");
    QTest::newRow("CR LF middle item")
        << QStringLiteral("ab\r\ncd\r\nef") << x << 2 << crlf << QStringLiteral("ab\r\nX\r\nef");
    // Unlike the ";" row above, the leading separator stays when it is CR LF. A caller that relies
    // on either form has to take the separator's length into account.
    QTest::newRow("CR LF leading separator kept for empty first value")
        << QStringLiteral("ab\r\ncd") << QString() << 1 << crlf << QStringLiteral("\r\ncd");
    QTest::newRow("empty separator replaces whole text") << QStringLiteral("ab") << x << 1 << QString() << x;
    // The whole text "ab" is item 1, so index 2 lies past the end. The padding joins with an empty
    // separator, and X lands directly behind the text.
    QTest::newRow("empty separator appends past end") << QStringLiteral("ab") << x << 2 << QString() << QStringLiteral("abX");
    QTest::newRow("item beyond 32767")
        << longList << x << 3 << semi << longFirst + QLatin1Char(';') + longSecond + QStringLiteral(";X");
    QTest::newRow("long first item replaced")
        << longList << x << 1 << semi << QStringLiteral("X;") + longSecond + QStringLiteral(";z");
}

void tst_SimpelFunc::replaceItem()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(qint32, index);
    QFETCH(QString, separator);
    QFETCH(QString, expected);

    // The function changes its first argument, so it gets a copy. The return value and the changed
    // variable are then checked separately, since callers may use either one.
    QString list = text;
    QCOMPARE(fncReplaceItem(list, value, index, separator), expected);
    QCOMPARE(list, expected); // written back into the caller's variable
}

// Deleting an item also removes one separator, but which separators remain depends on the index
// and on the separator's length. The rows record the exact text for both ";" and CR LF.
void tst_SimpelFunc::deleteItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    const QString semi = QStringLiteral(";");
    const QString abc = QStringLiteral("a;b;c");
    QTest::newRow("middle item") << abc << 2 << semi << QStringLiteral("a;c");
    QTest::newRow("first item") << abc << 1 << semi << QStringLiteral("b;c");
    QTest::newRow("last item") << abc << 3 << semi << QStringLiteral("a;b");
    // Index 5 lies two places past the end of a three-item list. No item is removed, yet the text
    // comes back with one separator added, so the call is not without effect.
    QTest::newRow("past end leaves padding separator") << abc << 5 << semi << QStringLiteral("a;b;c;");
    QTest::newRow("index 0 leaves list") << abc << 0 << semi << abc;
    // Removing "a" together with its separator would leave ";c". The expected text is "c", so the
    // empty item that would have come first goes too.
    QTest::newRow("first item before empty item") << QStringLiteral("a;;c") << 1 << semi << QStringLiteral("c");
    QTest::newRow("first item of list with separator at end") << QStringLiteral("a;b;") << 1 << semi << QStringLiteral("b;");
    QTest::newRow("only item") << QStringLiteral("a") << 1 << semi << QString();
    QTest::newRow("empty text") << QString() << 1 << semi << QString();
    // With CR LF the remaining items are followed by a separator at the end, whereas the same
    // deletion with ";" gives "a;c" without one. Counted again with fncCountItems, the result
    // still has three items, the last one empty.
    QTest::newRow("CR LF middle item")
        << QStringLiteral("ab\r\ncd\r\nef") << 2 << crlf << QStringLiteral("ab\r\nef\r\n");
    QTest::newRow("CR LF first item keeps trailing separator")
        << QStringLiteral("ab\r\ncd") << 1 << crlf << QStringLiteral("cd\r\n");
    QTest::newRow("empty separator deletes whole text") << QStringLiteral("abc") << 1 << QString() << QString();
    QTest::newRow("empty separator past end keeps text") << QStringLiteral("abc") << 2 << QString() << QStringLiteral("abc");
    QTest::newRow("item beyond 32767") << longList << 2 << semi << longFirst + QStringLiteral(";z");
    QTest::newRow("long first item") << longList << 1 << semi << longSecond + QStringLiteral(";z");
}

void tst_SimpelFunc::deleteItem()
{
    QFETCH(QString, text);
    QFETCH(qint32, index);
    QFETCH(QString, separator);
    QFETCH(QString, expected);

    QString list = text;
    QCOMPARE(fncDeleteItem(list, index, separator), expected);
    QCOMPARE(list, expected); // written back into the caller's variable
}

// Works out the expected text independently, by editing a QStringList and joining it, and compares
// this with what the SimpelFunc calls make of the joined string.
void tst_SimpelFunc::listWithManyItemsIsRebuiltInOrder()
{
    // A list far longer than the 16-bit range, in items and in characters:
    // every item keeps its place when one item is replaced or deleted.
    constexpr qint32 count = 50000;
    QStringList parts;
    // Starting at 1 makes the text of each item equal to its index, so a wrong item shows its own
    // number in the failure message. The joined list has 238894 digits and 49999 separators,
    // 288893 characters in all.
    for (qint32 i = 1; i <= count; ++i)
        parts << QString::number(i);
    const QString list = parts.join(QLatin1Char(';'));

    QCOMPARE(fncCountItems(list, QStringLiteral(";")), count);
    QCOMPARE(fncGetItem(list, 40000, QStringLiteral(";")), QStringLiteral("40000"));

    QString replaced = list;
    fncReplaceItem(replaced, QStringLiteral("X"), 40000, QStringLiteral(";"));
    // Items are numbered from 1 but QStringList from 0, hence the minus one.
    parts[40000 - 1] = QStringLiteral("X");
    QCOMPARE(replaced, parts.join(QLatin1Char(';')));

    // This starts again from the untouched list, not from the replaced one. The X still standing
    // in parts is exactly the entry removed next, so the expected text is right for the original
    // list.
    QString deleted = list;
    fncDeleteItem(deleted, 40000, QStringLiteral(";"));
    parts.removeAt(40000 - 1);
    QCOMPARE(deleted, parts.join(QLatin1Char(';')));
}

void tst_SimpelFunc::cutAtNull_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Built from a QChar, this is a string of length 1 that holds a NUL, not an empty string.
    // QString stores its length, so a NUL can stand anywhere in the text.
    const QString nul(QChar(u'\0'));
    QTest::newRow("no NUL") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("empty text") << QString() << QString();
    QTest::newRow("NUL first") << nul + QStringLiteral("abc") << QString();
    QTest::newRow("cut at first of several NULs")
        << QStringLiteral("ab") + nul + QStringLiteral("cd") + nul << QStringLiteral("ab");
    // The text is 260 characters long and must shrink to 4. The comparison covers the full length,
    // so padding left behind would make it fail.
    QTest::newRow("NUL padding of a fixed buffer")
        << QStringLiteral("name") + QString(256, QChar(u'\0')) << QStringLiteral("name");
}

void tst_SimpelFunc::cutAtNull()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // The function cuts its argument in place. QFETCH made text a local copy, so the stored row
    // stays as it was.
    fncCutAtNull(text);
    QCOMPARE(text, expected);
}

// The conversion runs both ways: eight digits become dd-mm-yyyy, and a date with separators
// becomes digits with the year first. Text that fits neither form must come back unchanged.
void tst_SimpelFunc::formatDate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char *name;
        const char16_t *date;
        const char16_t *expected;
    };
    // In "21-9-2010" the month is padded to 09 and the parts are reversed, giving 20100921. A
    // two-digit year stays two digits, with or without an apostrophe, so "1-9-10" gives the six
    // digits 100901. The parts are not checked as a calendar date.
    static const Case cases[] = {
        {"stored date shown", u"20100921", u"21-09-2010"},
        {"seven digits left alone", u"2010092", u"2010092"},
        {"nine digits left alone", u"201009211", u"201009211"},
        {"empty text", u"", u""},
        {"year first left alone", u"2010-09-21", u"2010-09-21"},
        {"dd-mm-yyyy", u"21-09-2010", u"20100921"},
        {"slashes as separators", u"21/09/2010", u"20100921"},
        {"dd-m-yyyy", u"21-9-2010", u"20100921"},
        {"d-mm-yyyy", u"1-09-2010", u"20100901"},
        {"dd-mm-'yy", u"21-09-'10", u"100921"},
        {"dd-m-'yy", u"21-9-'10", u"100921"},
        {"d-mm-'yy", u"1-09-'10", u"100901"},
        {"dd-mm-yy", u"21-09-10", u"100921"},
        {"d-m-yyyy", u"1-9-2010", u"20100901"},
        {"dd-m-yy", u"21-9-10", u"100921"},
        {"d-m-'yy", u"1-9-'10", u"100901"},
        {"d-mm-yy", u"1-09-10", u"100901"},
        {"d-m-yy", u"1-9-10", u"100901"},
        {"day and month not range-checked", u"99-99-9999", u"99999999"},
        // Texts a number parser would accept; none of them is a stored date.
        {"dots taken for grouping", u"1.9.2010", u"20100901"},
        {"commas taken for grouping", u"1,9,2010", u"20100901"},
        {"dots in two-digit year date", u"21.09.10", u"100921"},
        {"grouping and decimal comma", u"1.000,50", u"1.000,50"},
        {"decimal point", u"2010.921", u"2010.921"},
        {"sign before digits", u"-2010092", u"-2010092"},
        {"blank before digits", u" 2010092", u" 2010092"},
        {"blank after digits", u"2010092 ", u"2010092 "},
    };
    // Dot and comma swap roles as grouping and decimal signs between the American locale and the
    // Dutch and German ones. The expected text is the same for all four, so a conversion that
    // depends on the locale would fail under at least some of them.
    const QLocale locales[] = {
        QLocale::c(),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::Dutch, QLocale::Netherlands),
        QLocale(QLocale::German, QLocale::Germany),
    };
    for (const QLocale &locale : locales) {
        for (const Case &c : cases) {
            // Every case is added once per locale, 27 times 4 or 108 rows. The locale name in
            // front keeps the row names distinct and shows under which locale a case failed.
            QTest::addRow("%s: %s", qPrintable(locale.name()), c.name)
                << locale << QString::fromUtf16(c.date) << QString::fromUtf16(c.expected);
        }
    }
}

void tst_SimpelFunc::formatDate()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    QFETCH(QString, expected);

    // This has to come before the call, because a default-constructed QLocale takes the default of
    // that moment.
    QLocale::setDefault(locale);
    QCOMPARE(fncFormatDate(date), expected);
}

void tst_SimpelFunc::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("slash colon question mark") << QStringLiteral("a/b:c?") << QStringLiteral("a_1_b_2_c_4_");
    // Each character is replaced by its position in this string, counted from 0, between two
    // underscores. Thus the slash gives _1_, the colon _2_ and the question mark _4_, so changing
    // the order would change the resulting names.
    QTest::newRow("all nine characters")
        << QStringLiteral("\\/:*?\"<>|") << QStringLiteral("_0__1__2__3__4__5__6__7__8_");
    QTest::newRow("repeated character replaced each time") << QStringLiteral("a||b") << QStringLiteral("a_8__8_b");
    // Text that looks like a replacement is not escaped. A backslash and the text "_0_" give the
    // same result, so the original name cannot be worked out from the new one.
    QTest::newRow("replacement text left alone") << QStringLiteral("_0_") << QStringLiteral("_0_");
    QTest::newRow("dots blanks and accents kept")
        << QStringLiteral("..  café.ü") << QStringLiteral("..  café.ü");
    QTest::newRow("empty text") << QString() << QString();
}

void tst_SimpelFunc::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QCOMPARE(fncSafeFileName(name), expected);
}

// Accepted are an optional sign and the digits 0 to 9, with a value that fits in 32 bits. What a
// locale would also read as a number, such as "1.000" under nl_NL or Arabic-Indic digits under
// ar_EG, is refused.
void tst_SimpelFunc::wholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<qint32>("value");

    QTest::newRow("leading zeros") << QStringLiteral("00123") << QStringLiteral("C") << true << 123;
    QTest::newRow("signs") << QStringLiteral("-7") << QStringLiteral("C") << true << -7;
    QTest::newRow("plus sign") << QStringLiteral("+7") << QStringLiteral("C") << true << 7;
    QTest::newRow("largest 32-bit") << QStringLiteral("2147483647") << QStringLiteral("C") << true << 2147483647;
    // The value is written as a subtraction because C++ has no negative literals: 2147483648 would
    // be read first, as a type wider than 32 bits, and only then negated.
    QTest::newRow("smallest 32-bit") << QStringLiteral("-2147483648") << QStringLiteral("C") << true
                                     << qint32(-2147483647 - 1);
    QTest::newRow("beyond 32 bits is text") << QStringLiteral("2147483648") << QStringLiteral("C") << false << 0;
    QTest::newRow("letters") << QStringLiteral("AB-7") << QStringLiteral("C") << false << 0;
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << QStringLiteral("C") << false << 0;
    QTest::newRow("decimal comma of the user's locale")
        << QStringLiteral("1,5") << QStringLiteral("nl_NL") << false << 0;
    QTest::newRow("group separator of the user's locale")
        << QStringLiteral("1.000") << QStringLiteral("nl_NL") << false << 0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << QStringLiteral("C") << false << 0;
    QTest::newRow("sign only") << QStringLiteral("-") << QStringLiteral("C") << false << 0;
    QTest::newRow("empty") << QString() << QStringLiteral("C") << false << 0;
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << QStringLiteral("ar_EG") << false << 0;
}

void tst_SimpelFunc::wholeNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(bool, whole);
    QFETCH(qint32, value);

    QLocale::setDefault(QLocale(locale));
    // The refused rows expect 0, which is also the starting value. They show that no partly read
    // number, such as the 1 of "1e3", ends up here.
    qint32 got = 0;
    QCOMPARE(isWholeNumber(text, &got), whole);
    QCOMPARE(got, value);
}

void tst_SimpelFunc::createGuid()
{
    // The pattern asks for 32 capital hexadecimal digits in groups of 8, 4, 4, 4 and 12. With four
    // hyphens and two braces that makes the 38 characters checked below.
    static const QRegularExpression form(QStringLiteral(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        // A non-empty start shows that the function replaces the old text instead of adding to it
        // or leaving it.
        QString guid = QStringLiteral("previous");
        QCOMPARE(modCreateGuid::fncCreateGuid(guid), 0);
        QCOMPARE(guid.size(), 38);
        QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
        QVERIFY2(!seen.contains(guid), qPrintable(guid));
        seen.insert(guid);
    }
}

// The capitals in a list entry decide its kind: with a capital it names a group, without one a
// user. The comparison itself ignores case, so "jan" admits Jan and "BEHEER" admits a member of
// Beheer.
void tst_SimpelFunc::userInList_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("user named in lower case") << QStringLiteral("Jan") << QString() << QStringLiteral("piet;jan") << true;
    QTest::newRow("group in capitals reaches its member")
        << QStringLiteral("piet") << QStringLiteral("Secretariaat;Beheer") << QStringLiteral("BEHEER") << true;
    QTest::newRow("group name in lower case names a user")
        << QStringLiteral("piet") << QStringLiteral("Beheer") << QStringLiteral("beheer") << false;
    QTest::newRow("user of the group's name in lower case")
        << QStringLiteral("beheer") << QString() << QStringLiteral("beheer") << true;
    QTest::newRow("empty list admits everyone") << QStringLiteral("piet") << QString() << QString() << true;
    // The empty user is refused even though an empty list admits everyone else, so the check on
    // the user must come before the rule for the empty list.
    QTest::newRow("empty user is never admitted") << QString() << QString() << QString() << false;
    QTest::newRow("empty user not even with matching group")
        << QString() << QStringLiteral("Beheer") << QStringLiteral("BEHEER") << false;
    // Both texts consist of empty items, which must not match each other. The list ";;" is not
    // itself empty, so it does not admit everyone either.
    QTest::newRow("empty items never match") << QStringLiteral("piet") << QStringLiteral(";") << QStringLiteral(";;") << false;
    QTest::newRow("accented capital names a group")
        << QStringLiteral("piet") << QStringLiteral("équipe") << QStringLiteral("Équipe") << true;
    // Digits have no capitals, so an entry of digits falls on the user side.
    QTest::newRow("digits name a user") << QStringLiteral("007") << QString() << QStringLiteral("007") << true;
    QTest::newRow("a group is not a user") << QStringLiteral("Beheer") << QString() << QStringLiteral("BEHEER") << false;
}

void tst_SimpelFunc::userInList()
{
    QFETCH(QString, user);
    QFETCH(QString, groups);
    QFETCH(QString, list);
    QFETCH(bool, admitted);
    QCOMPARE(SimpelFunc::fncUserInList(user, groups, list), admitted);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_SimpelFunc)
#include "tst_SimpelFunc.moc"
