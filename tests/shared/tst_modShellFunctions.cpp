/*
 * Checks how documents are opened and printed and how programs are started. Most rows use a
 * FakeProcessRunner, which records the program and arguments instead of starting anything. The
 * last test uses the real SystemProcessRunner with a small script standing in as xdg-open, to
 * follow an exit code back to the caller. The files the rows name are made once in a temporary
 * folder by initTestCase(), and expand() puts that folder's path into the texts.
 */
#include "FakeProcessRunner.h"
#include "TestMain.h"
#include "modShellFunctions.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using modShellFunctions::fncShellExecute;
using modShellFunctions::fncStartProgram;

// Paths in the rows are written with <dir> for the test's folder and
// <cwd> for the current folder.
class tst_modShellFunctions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shellExecute_data();
    void shellExecute();
    void openerAnswerReachesTheCaller_data();
    void openerAnswerReachesTheCaller();

private:
    QString expand(QString text) const;
    // Removed with its files when the test object is destroyed, so the paths hold for as long as
    // the tests run.
    QTemporaryDir m_dir;
};

// Qt Test calls this by its name before the other tests. The three files differ in what matters to
// the rows: a document without execute bit, a program with one, and a document name on an
// executable script.
void tst_modShellFunctions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile document(m_dir.filePath(QStringLiteral("brief.odt")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.close();
    QFile program(m_dir.filePath(QStringLiteral("monitor")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    // Adds the owner's execute bit to the bits the file already has; without it the row that runs
    // the program would get 0.
    QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
    // A script dressed as a document, with every execute bit, as any file
    // on a share mounted without Unix modes has them.
    QFile disguised(m_dir.filePath(QStringLiteral("offerte 2024.pdf")));
    QVERIFY(disguised.open(QIODevice::WriteOnly));
    disguised.write("#!/bin/sh\necho gedaan\n");
    disguised.close();
    QVERIFY(disguised.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
}

// Works on its own copy of the text. Texts without a mark, such as a web address, come back
// unchanged.
QString tst_modShellFunctions::expand(QString text) const
{
    return text.replace(QStringLiteral("<dir>"), m_dir.path()).replace(QStringLiteral("<cwd>"), QDir::currentPath());
}

void tst_modShellFunctions::shellExecute_data()
{
    QTest::addColumn<QString>("verb"); // "<program>": started as a program
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<qint32>("expectedResult");
    QTest::addColumn<QString>("expectedProgram"); // empty: nothing started
    QTest::addColumn<QStringList>("expectedArguments");

    // Both helpers count as installed in most rows, so that a result of 0 there has another cause
    // than a missing helper.
    const QStringList desktop = {QStringLiteral("xdg-open"), QStringLiteral("lp")};
    const QString xdgOpen = FakeProcessRunner::pathOf(QStringLiteral("xdg-open"));
    const QString lp = FakeProcessRunner::pathOf(QStringLiteral("lp"));

    QTest::newRow("document goes to the user's program")
        << "open" << "<dir>/brief.odt" << "" << desktop << true << 1 << xdgOpen << QStringList{"<dir>/brief.odt"};
    QTest::newRow("verb in other case, address kept as it is")
        << "Open" << "https://example.invalid/help?a=1&b=2" << "" << desktop << true << 1 << xdgOpen
        << QStringList{"https://example.invalid/help?a=1&b=2"};
    QTest::newRow("empty verb opens")
        << "" << "<dir>/brief.odt" << "" << desktop << true << 1 << xdgOpen << QStringList{"<dir>/brief.odt"};
    QTest::newRow("folder is explored")
        << "Explore" << "<dir>" << "" << desktop << true << 1 << xdgOpen << QStringList{"<dir>"};
    // The relative name is made absolute. A bare "--help" would be read by the opener as an option
    // instead of a file.
    QTest::newRow("name starting with a dash is no option")
        << "open" << "--help" << "" << desktop << true << 1 << xdgOpen << QStringList{"<cwd>/--help"};
    // The name reaches the opener as one list entry, with no shell in between to split it or act
    // on its characters.
    QTest::newRow("shell characters stay inside one argument")
        << "open" << "<dir>/a; rm -rf ~ $(id) `id`.odt" << "" << desktop << true << 1 << xdgOpen
        << QStringList{"<dir>/a; rm -rf ~ $(id) `id`.odt"};
    QTest::newRow("document with execute bits is opened, not run")
        << "open" << "<dir>/offerte 2024.pdf" << "" << desktop << true << 1 << xdgOpen
        << QStringList{"<dir>/offerte 2024.pdf"};
    // The execute bit plays no part when opening, and the "-x" is dropped: the opener gets the
    // path alone.
    QTest::newRow("program file opened as a document is not run either")
        << "open" << "<dir>/monitor" << "-x" << desktop << true << 1 << xdgOpen << QStringList{"<dir>/monitor"};
    // The quotes group "two words" into one argument and are removed. The semicolon has no special
    // meaning, so ";id" is an ordinary third argument.
    QTest::newRow("program runs with its parameters as arguments")
        << "<program>" << "<dir>/monitor" << "-x \"two words\" ;id" << desktop << true << 1 << "<dir>/monitor"
        << QStringList{"-x", "two words", ";id"};
    QTest::newRow("a file without execute bit is no program")
        << "<program>" << "<dir>/brief.odt" << "" << desktop << true << 0 << "" << QStringList();
    QTest::newRow("a missing program starts nothing")
        << "<program>" << "<dir>/absent" << "" << desktop << true << 0 << "" << QStringList();
    // For this verb the parameters text is the printer's name. It stays whole after "-d", and "--"
    // ends the options so that the file name cannot be taken for one.
    QTest::newRow("printto names the printer in one argument")
        << "Printto" << "<dir>/brief.odt" << "office printer; id" << desktop << true << 1 << lp
        << QStringList{"-d", "office printer; id", "--", "<dir>/brief.odt"};
    QTest::newRow("print without a printer takes the default")
        << "print" << "<dir>/brief.odt" << "" << desktop << true << 1 << lp
        << QStringList{"--", "<dir>/brief.odt"};
    QTest::newRow("unknown verb starts nothing")
        << "runas" << "<dir>/brief.odt" << "" << desktop << true << 0 << "" << QStringList();
    // A name of spaces counts as no file.
    QTest::newRow("no file starts nothing")
        << "open" << "  " << "" << desktop << true << 0 << "" << QStringList();
    QTest::newRow("missing desktop opener reports 0")
        << "open" << "<dir>/brief.odt" << "" << QStringList() << true << 0 << "" << QStringList();
    // Unlike the rows above with 0, the start is attempted and recorded here; it is the failed
    // start that gives 0. That is why a program is still expected.
    QTest::newRow("program that fails to start reports 0")
        << "open" << "<dir>/brief.odt" << "" << desktop << false << 0 << xdgOpen << QStringList{"<dir>/brief.odt"};
}

void tst_modShellFunctions::shellExecute()
{
    QFETCH(QString, verb);
    QFETCH(QString, file);
    QFETCH(QString, parameters);
    QFETCH(QStringList, installed);
    QFETCH(bool, startSucceeds);
    QFETCH(qint32, expectedResult);
    QFETCH(QString, expectedProgram);
    QFETCH(QStringList, expectedArguments);

    FakeProcessRunner runner;
    for (const QString &program : installed)
        runner.addProgram(program);
    runner.setStartSucceeds(startSucceeds);

    // The parameters are passed as written, without expand(), so the marks work only in the file
    // and in the expected values.
    const qint32 result = verb == QLatin1String("<program>") ? fncStartProgram(expand(file), parameters, runner)
                                                             : fncShellExecute(verb, expand(file), parameters, runner);
    QCOMPARE(result, expectedResult);
    // With nothing started there is no first entry to look at, so the test ends here.
    if (expectedProgram.isEmpty()) {
        QVERIFY(runner.started().isEmpty());
        return;
    }
    QCOMPARE(runner.started().size(), 1);
    QCOMPARE(runner.started().first().program, expand(expectedProgram));
    QStringList arguments;
    for (const QString &argument : expectedArguments)
        arguments.append(expand(argument));
    QCOMPARE(runner.started().first().arguments, arguments);
    QVERIFY(runner.runs().isEmpty());
}

// The desktop's real opener on the search path: a script that ends as
// the desktop's opener ends when it finds a program for the type or none.
// Its answer comes through the event loop, once it has ended.
void tst_modShellFunctions::openerAnswerReachesTheCaller_data()
{
    // An exit code other than 0 is handed to the callback as it is. For 0 the callback is not
    // called, so the expected list is empty.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QList<int>>("told");
    QTest::newRow("no program opens the type") << 3 << QList<int>{3};
    QTest::newRow("the program failed") << 4 << QList<int>{4};
    QTest::newRow("opened") << 0 << QList<int>();
}

void tst_modShellFunctions::openerAnswerReachesTheCaller()
{
    QFETCH(int, exitCode);
    QFETCH(QList<int>, told);

    QTemporaryDir bin;
    const QString opened = bin.filePath(QStringLiteral("opened"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // The script writes its first argument to the file "opened", without a line end so that it can
    // be compared exactly, and then ends with the row's exit code.
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(opened).arg(exitCode).toUtf8());
    // Closing writes the text out, and Linux refuses to run a file that is still open for writing.
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The script's folder goes in front, so its xdg-open is found before an installed one, and the
    // rest of the path stays usable.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    // Puts the old path back however the function ends, including the early return of a failed
    // check, so that later rows do not inherit it.
    const auto restore = qScopeGuard([path] { qputenv("PATH", path); });

    SystemProcessRunner runner;
    // Filled by the callback while the event loop runs, which happens in the waiting macros below.
    QList<int> answers;
    bool ended = false;
    // The 1 only says that the opener was started; its exit code is not known yet.
    QCOMPARE(modShellFunctions::fncOpenWatched(expand(QStringLiteral("<dir>/brief.odt")),
                                               [&answers](int code) { answers << code; }, runner),
             1);
    // A second open, whose answer always comes, marks when the first one's
    // would have come too.
    QVERIFY(runner.startWatched(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")},
                                [&ended](int) { ended = true; }));
    // Needed before the comparison below: in the row "opened" the expected list is empty and would
    // match at once, before a wrong answer had time to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(ended && QFile::exists(opened), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(answers, told, 20000);
    QFile argument(opened);
    QVERIFY(argument.open(QIODevice::ReadOnly));
    // The path has come through the real process start unchanged.
    QCOMPARE(QString::fromUtf8(argument.readAll()), expand(QStringLiteral("<dir>/brief.odt")));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_modShellFunctions)
#include "tst_modShellFunctions.moc"
