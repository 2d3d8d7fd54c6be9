/*
 * Checks, table row by table row, how the text of a command is taken apart: a command string into
 * command and argument, a command file into a Reading, and the file name in an open command into a
 * full path. Each test function fetches one row from its _data partner, passes it to the function
 * under test and compares the outcome. A Reading has many fields, so describe() first flattens it
 * into a list of text lines, and the rows for files state that whole list. The rows share no
 * state, so their order does not matter.
 */
#include "CommandFile.h"
#include "TestMain.h"

#include <QTest>

using namespace CommandFile;

namespace {

// The reading in one line per field that is not at its default, so that a
// table row states everything a file gave and nothing else.
QStringList describe(const Reading &reading)
{
    QStringList lines;
    // An empty value adds no line, so a file that says Status= and a file without a Status line
    // give the same list here.
    const auto add = [&lines](const char *name, const QString &value) {
        if (!value.isEmpty())
            lines << QLatin1String(name) + QLatin1Char('=') + value;
    };
    // The state is printed as the number of its enumerator: the rows below expect 1 for
    // OpenOrCreateDossier, 2 for OpenDossier, 3 for CreateDossier and 9 for SearchDossier.
    // Renumbering the enumerators changes these expected texts.
    if (reading.state != Plain)
        lines << QStringLiteral("state=%1").arg(reading.state);
    add("command", reading.command);
    add("type", reading.typeKey);
    add("key", reading.key);
    add("internalid", reading.internalId);
    add("tabtoopen", reading.tabToOpen);
    add("status", reading.status);
    add("display", reading.displaySettings);
    if (reading.itemId != 0)
        lines << QStringLiteral("itemid=%1").arg(reading.itemId);
    for (const Tab &tab : reading.tabs)
        lines << QStringLiteral("tab=%1|%2").arg(tab.TabType, tab.TabDescription);
    // The number in the middle is 0 for a line that is no ValueN column, as in "column= Key|0|5".
    for (const Column &column : reading.columns)
        lines << QStringLiteral("column=%1|%2|%3").arg(column.name, QString::number(column.valueNumber), column.value);
    // Joining keeps the gaps visible: Value1=Jansen and Value3=a;b give "Jansen||a;b", with
    // position 2 empty.
    if (!reading.values.isEmpty())
        lines << QStringLiteral("values=") + reading.values.join(QLatin1Char('|'));
    if (reading.storeDocument)
        lines << QStringLiteral("store");
    for (const QString &document : reading.documents)
        lines << QStringLiteral("document=") + document;
    // The line is counted from 1 over the whole file, the Command line included, so "fault=3@2"
    // blames the line right after it.
    if (reading.failed())
        lines << QStringLiteral("fault=%1@%2").arg(int(reading.fault)).arg(reading.faultLine);
    return lines;
}

// Each "#" becomes the number of the round, from 1 up: repeated("Tab=T#;D", 2) gives Tab=T1;D and
// Tab=T2;D, each ended by CR LF. The line is copied first because replace() changes the array it
// is called on.
QByteArray repeated(const QByteArray &line, int times)
{
    QByteArray text;
    for (int i = 1; i <= times; ++i)
        text += QByteArray(line).replace("#", QByteArray::number(i)) + "\r\n";
    return text;
}

} // namespace

class tst_CommandFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandString_data();
    void commandString();
    void commandFile_data();
    void commandFile();
    void fullPathOfASecondStart_data();
    void fullPathOfASecondStart();
};

void tst_CommandFile::commandString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::newRow("command in capitals") << "OPENDOSSIER=Relatie;12" << true << "opendossier" << "Relatie;12";
    // The first = ends the command; a later one belongs to the argument.
    QTest::newRow("path holding =") << "open=/tmp/a=b.edf" << true << "open" << "/tmp/a=b.edf";
    QTest::newRow("empty argument") << "openpostboxes=" << true << "openpostboxes" << "";
    QTest::newRow("no =") << "opendossier" << false << "" << "";
    QTest::newRow("argument kept as written") << "createdossier= Relatie " << true << "createdossier" << " Relatie ";
}

void tst_CommandFile::commandString()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, command);
    QFETCH(QString, argument);
    const CommandString split = fncSplitCommandString(text);
    QCOMPARE(split.valid, valid);
    QCOMPARE(split.command, command);
    QCOMPARE(split.argument, argument);
}

void tst_CommandFile::commandFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("automation library, open or create")
        << QByteArray("Command=OpenOrCreateDossier\r\nType=Relatie\r\nKey=12\r\nTabToOpen=Brieven\r\nStatus=\r\n"
                      "Value1=Jansen\r\nValue3=a;b\r\nTab=Brief;Brieven\r\nDisplaySettings=1;2;3;4\r\n")
        << QStringList{"state=1", "command=OpenOrCreateDossier", "type=Relatie", "key=12", "tabtoopen=Brieven",
                       "display=1;2;3;4", "tab=Brief|Brieven", "column=Value1|1|Jansen", "column=Value3|3|a;b",
                       "values=Jansen||a;b"};
    QTest::newRow("value runs to the end of the line")
        << QByteArray("Command=CreateDossier\nKey=a=b\nValue2=x=y=z\n")
        << QStringList{"state=3", "command=CreateDossier", "key=a=b", "column=Value2|2|x=y=z", "values=|x=y=z"};
    // " Key" with its leading space is not the Key field but an unknown column of number 0, while
    // "value01" still counts as value 1.
    QTest::newRow("keys without case, not trimmed")
        << QByteArray("COMMAND=opendossier\nTYPE=Relatie\n Key=5\nvalue01=a\n")
        << QStringList{"state=2", "command=opendossier", "type=Relatie", "column= Key|0|5", "column=value01|1|a",
                       "values=a"};
    // Type and Key above the Command line leave no trace; the Type below it is the one that
    // counts.
    QTest::newRow("lines before the command are plain")
        << QByteArray("Type=Relatie\nKey=1\nCommand=SearchDossier\nType=Project\n")
        << QStringList{"state=9", "command=SearchDossier", "type=Project"};
    QTest::newRow("dossier shortcut names its internal id")
        << QByteArray("[Input]\r\nCommand=opendossier\r\nParam=Relatie;57\r\n")
        << QStringList{"state=2", "command=opendossier=Relatie;57", "type=Relatie", "internalid=57"};
    QTest::newRow("open with a parameter names another file")
        << QByteArray("Command=open\nParam=/tmp/next.edf\n") << QStringList{"command=open=/tmp/next.edf",
                                                                           "type=/tmp/next.edf"};
    QTest::newRow("tab description keeps its ;")
        << QByteArray("Command=CreateDossier\nTab=Brief;Brieven;2026\nTab=Memo\n")
        << QStringList{"state=3", "command=CreateDossier", "tab=Brief|Brieven;2026", "tab=Memo|"};
    // Three lines give no document: the one before the command, the numbered one with nothing
    // after its =, and the one with another name.
    QTest::newRow("store documents, numbered or not")
        << QByteArray("Document=/early.pdf\nCommand=StoreDocument\nDocument=/a.pdf\nDOCUMENT1=/b b.pdf\nDocument2=\n"
                      "Other=/c.pdf\n")
        << QStringList{"command=StoreDocument", "store", "document=/a.pdf", "document=/b b.pdf"};
    QTest::newRow("open document: the last id counts")
        << QByteArray("Command=OpenDocument\r\nItemId=4\r\nItemId= 42 \r\n")
        << QStringList{"command=OpenDocument", "itemid=42"};
    QTest::newRow("open document id no number")
        << QByteArray("Command=OpenDocument\nItemId=4x\n") << QStringList{"command=OpenDocument", "fault=3@2"};
    QTest::newRow("item id no number in a dossier file")
        << QByteArray("Command=OpenDossier\nItemId=1.5\n") << QStringList{"state=2", "command=OpenDossier", "fault=3@2"};
    QTest::newRow("value column without a number")
        << QByteArray("Command=OpenDossier\nValue=1\n") << QStringList{"state=2", "command=OpenDossier", "fault=4@2"};
    QTest::newRow("value column beyond 30")
        << QByteArray("Command=OpenDossier\nValue31=1\n") << QStringList{"state=2", "command=OpenDossier", "fault=4@2"};
    QTest::newRow("blank lines are no lines")
        << QByteArray("Command=OpenDossier\r\n\r\n   \r\nKey=7\r\n\r\n")
        << QStringList{"state=2", "command=OpenDossier", "key=7"};
    // The length is passed because a QByteArray made from a plain C string would stop at the NUL:
    // 22 + 19 + 16 = 57 bytes. Neither the part of the name before the NUL nor the document on the
    // next line may be taken.
    QTest::newRow("a NUL in a line refuses the file")
        << QByteArray("Command=StoreDocument\nDocument=/a.pdf\0/b\nDocument=/c.pdf\n", 57)
        << QStringList{"command=StoreDocument", "store", "fault=5@2"};
    // The byte e9 followed by a line end is no valid UTF-8, so the text has to be read as
    // single-byte characters to give the é.
    QTest::newRow("older sender's single-byte text")
        << QByteArray("Command=OpenDossier\r\nValue1=Caf\xe9\r\n")
        << QStringList{"state=2", "command=OpenDossier", QStringLiteral("column=Value1|1|Caf\u00e9"),
                       QStringLiteral("values=Caf\u00e9")};

    QStringList hundredTabs{"state=3", "command=CreateDossier"};
    for (int i = 1; i <= 100; ++i)
        hundredTabs << QStringLiteral("tab=T%1|D").arg(i);
    QTest::newRow("100 tabs") << "Command=CreateDossier\r\n" + repeated("Tab=T#;D", 100) << hundredTabs;
    QTest::newRow("101 tabs") << "Command=CreateDossier\r\n" + repeated("Tab=T#;D", 101)
                              << hundredTabs + QStringList{"fault=1@102"};

    QStringList thirtyColumns{"state=1", "command=OpenOrCreateDossier"};
    QStringList values;
    for (int i = 1; i <= 30; ++i) {
        // One arg() call fills all three places, so round 7 gives "column=Value7|7|v7".
        thirtyColumns << QStringLiteral("column=Value%1|%1|v%1").arg(i);
        values << QStringLiteral("v%1").arg(i);
    }
    QTest::newRow("30 columns") << "Command=OpenOrCreateDossier\r\n" + repeated("Value#=v#", 30)
                                << thirtyColumns + QStringList{"values=" + values.join(QLatin1Char('|'))};
    QTest::newRow("31 columns") << "Command=OpenOrCreateDossier\r\n" + repeated("Value#=v#", 30) + "Naam=x\r\n"
                                << thirtyColumns
                                       + QStringList{"values=" + values.join(QLatin1Char('|')), "fault=2@32"};
}

void tst_CommandFile::commandFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    const Reading reading = fncReadCommandFile(content);
    QCOMPARE(describe(reading), expected);
    // describe() leaves faultText out, so the wording of this one fault is compared here.
    if (reading.fault == Fault::TooManyTabs)
        QCOMPARE(reading.faultText, QStringLiteral("To many tabs to create"));
}

void tst_CommandFile::fullPathOfASecondStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("file");
    QTest::newRow("a name in the sender's folder") << "open=a.edf" << "open=/home/p/a.edf" << "/home/p/a.edf";
    QTest::newRow("a name above it") << "OPEN=../x/a.edf" << "OPEN=/home/x/a.edf" << "/home/x/a.edf";
    QTest::newRow("a full path stays") << "open=/tmp/a=b.edf" << "open=/tmp/a=b.edf" << "/tmp/a=b.edf";
    // Qt keeps a leading colon for resource paths; here it is an ordinary character of a file
    // name, so the name still gets the sender's folder in front.
    QTest::newRow("a name that starts with a colon") << "open=:a.edf" << "open=/home/p/:a.edf" << "/home/p/:a.edf";
    QTest::newRow("another command goes as it is") << "opendossier=Relatie;12" << "opendossier=Relatie;12" << "";
    // With no name there is nothing to complete: the text goes on unchanged and no file is
    // reported.
    QTest::newRow("an open without a name") << "open=" << "open=" << "";
}

void tst_CommandFile::fullPathOfASecondStart()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    QFETCH(QString, file);
    QString named;
    // This comparison makes the call that fills named, so it has to come before the one below.
    // Where the command opens no file, named stays empty.
    QCOMPARE(fncWithFullPath(text, QStringLiteral("/home/p"), &named), sent);
    QCOMPARE(named, file);
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included here, after the class.
ARCHIVON_TEST_APPLESS_MAIN(tst_CommandFile)
#include "tst_CommandFile.moc"
