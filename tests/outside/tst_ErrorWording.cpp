/*
 * Feeds error descriptions and numbers through ErrorWording in three languages and compares the
 * whole resulting sentence. The table tests and namedLines hand a clsTranslate straight to
 * fncUserText or fncNamedText and look at the returned string. The two showError tests go the full
 * way: ScriptedPrompts records what would be shown, while the log message is matched separately.
 * The translator that showError uses is global state set by ErrorWording::install, so cleanup
 * clears it after each test.
 */
#include "DbError.h"
#include "ErrorWording.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "clsTranslate.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>

// What a person reads in an error report: the user's language, what
// happened and what to do; the procedure, the engine's words and the
// number only in the log.
class tst_ErrorWording : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void userText_data();
    void userText();
    void showErrorSpeaksThePersonsLanguage_data();
    void showErrorSpeaksThePersonsLanguage();
    void withoutWordingTheDescriptionStands();
    void namedLines();
};

// Qt Test runs this after each test function and each data row, also after a failed one. The
// installed function may hold a reference to a clsTranslate that lived on the test's stack, so
// leaving it in place would let a later showError reach a destroyed object.
// withoutWordingTheDescriptionStands also depends on starting with nothing installed.
void tst_ErrorWording::cleanup()
{
    ErrorWording::install({});
}

void tst_ErrorWording::userText_data()
{
    // Language numbers as the rows use them: 1 is Dutch, 2 English, 3 German.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");

    // The lock rows carry the same adErrEngine as the refused constraint below, yet expect a
    // different sentence. So the number alone can't pick the wording; the words of the description
    // count too.
    const QString locked = QStringLiteral("database is locked Unable to fetch row");
    QTest::newRow("lock, Dutch") << 1 << locked << int(ado::adErrEngine)
                                 << QStringLiteral("Een ander programma werkt op dit moment met dezelfde gegevens. Er is "
                                                   "niets gewijzigd; probeer het over enkele ogenblikken opnieuw.");
    QTest::newRow("lock wait on the server, English")
        << 2 << QStringLiteral("Lock wait timeout exceeded; try restarting transaction") << int(ado::adErrEngine)
        << QStringLiteral("Another program is working with the same data at this moment. Nothing was changed; try "
                          "again in a few moments.");
    QTest::newRow("engine's refusal, German")
        << 3 << QStringLiteral("CHECK constraint failed: Id > 0") << int(ado::adErrEngine)
        << QStringLiteral("Die Datenbank konnte dies nicht ausführen. Versuchen Sie es später erneut; wenn es dann "
                          "noch nicht gelingt, melden Sie es Ihrem Administrator.");
    // An English sentence under adErrEngine that gets the general refusal, not itself. Compare the
    // page text further down, which has the same number and is kept.
    QTest::newRow("engine's refusal, Dutch")
        << 1 << QStringLiteral("The new tree could not be committed.") << int(ado::adErrEngine)
        << QStringLiteral("De database kon dit niet uitvoeren. Probeer het later opnieuw; lukt het dan nog niet, "
                          "meld het dan aan uw beheerder.");
    // Here the number differs from adErrEngine, and the column name in the description must not
    // reach the user.
    QTest::newRow("too long, English") << 2 << QStringLiteral("Data too long for column 'Description' at row 1")
                                       << int(ado::adErrDataOverflow)
                                       << QStringLiteral("A value is too long for the place where it is kept. Make "
                                                         "the value shorter and try again.");
    QTest::newRow("changed meanwhile, German")
        << 3 << QStringLiteral("Row cannot be located for updating.") << int(ado::adErrRowChanged)
        << QStringLiteral("Die Daten wurden inzwischen von einem anderen Benutzer geändert. Ihre Änderungen wurden "
                          "nicht gespeichert; öffnen Sie die Daten erneut und versuchen Sie es noch einmal.");
    // The path has to survive into the sentence: it is taken from in front of the system's message
    // and put between the quotes.
    const QString gone = QStringLiteral("/srv/dossiers/20240131");
    // Built with strerror at run time because the system's text for an error number differs by
    // platform and locale; a literal would match on some machines only.
    const QString goneText = gone + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("file gone, Dutch") << 1 << goneText << int(ENOENT)
                                      << QStringLiteral("'%1' bestaat niet (meer). Controleer of het bestand of de map "
                                                        "er nog is en probeer het opnieuw.")
                                             .arg(gone);
    QTest::newRow("file gone, German")
        << 3 << goneText << int(ENOENT)
        << QStringLiteral("'%1' existiert nicht (mehr). Prüfen Sie, ob die Datei oder der Ordner noch vorhanden ist, "
                          "und versuchen Sie es erneut.")
               .arg(gone);
    QTest::newRow("no access, English")
        << 2 << gone + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EACCES)) << int(EACCES)
        << QStringLiteral("You have no access to '%1'. Ask your administrator for access and then try again.").arg(gone);
    // A sentence that already tells the user what to do. Under adErrEngine it must come out
    // translated as itself and not be replaced by the general refusal.
    const QString own = QStringLiteral("De database heeft de opdracht niet uitgevoerd. Er is niets gewijzigd; probeer "
                                       "het later opnieuw.");
    QTest::newRow("own text with an engine's number, English")
        << 2 << own << int(ado::adErrEngine)
        << QStringLiteral("The database did not carry out the command. Nothing was changed; try again later.");
    // The text is Dutch to begin with, so for language 1 input and expected value are the same
    // string.
    QTest::newRow("own text, Dutch") << 1 << own << -1 << own;
    // The page number and file name are already filled in, so the sentence no longer equals a
    // fixed text with placeholders. It must still be kept whole, despite the engine's number.
    const QString page = QStringLiteral("Page 3 of '/scans/a.tif' could not be read. Your changes were not saved; "
                                        "close the document and open it again.");
    QTest::newRow("own text with its parameters filled, with an engine's number")
        << 2 << page << int(ado::adErrEngine) << page;
    QTest::newRow("text already in the user's words stays") << 3 << QStringLiteral("Schon übersetzt: Akte 1002") << 7
                                                            << QStringLiteral("Schon übersetzt: Akte 1002");
}

// The translator is passed as an argument, so nothing is installed here and the rows don't
// influence one another.
void tst_ErrorWording::userText()
{
    QFETCH(int, language);
    QFETCH(QString, description);
    QFETCH(int, number);
    QFETCH(QString, expected);
    clsTranslate translate;
    translate.setLanguage(language);
    QCOMPARE(ErrorWording::fncUserText(&translate, description, number), expected);
}

void tst_ErrorWording::showErrorSpeaksThePersonsLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Dutch") << 1
                           << QStringLiteral("De database kon dit niet uitvoeren. Probeer het later opnieuw; lukt het "
                                             "dan nog niet, meld het dan aan uw beheerder.");
    QTest::newRow("English") << 2
                             << QStringLiteral("The database could not carry this out. Try again later; if it still "
                                               "fails, tell your administrator.");
    QTest::newRow("German") << 3
                            << QStringLiteral("Die Datenbank konnte dies nicht ausführen. Versuchen Sie es später "
                                              "erneut; wenn es dann noch nicht gelingt, melden Sie es Ihrem "
                                              "Administrator.");
}

void tst_ErrorWording::showErrorSpeaksThePersonsLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, expected);
    clsTranslate translate;
    translate.setLanguage(language);
    // Captured by reference: translate has to outlive the showError call below, and cleanup drops
    // the function before another test can use it.
    ErrorWording::install([&translate] { return &translate; });
    ScriptedPrompts prompts;
    // The log keeps the procedure, the engine's words and the number.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("fncPaste.*NOT NULL constraint failed: tblTreeItem\\.Id.*%1")
                                                .arg(int(ado::adErrEngine))));
    // The expected log message has to be announced before this call. If it doesn't arrive, Qt Test
    // fails the test, so the log half is checked as strictly as the prompt.
    showError(QStringLiteral("fncPaste"), QStringLiteral("NOT NULL constraint failed: tblTreeItem.Id"),
              ado::adErrEngine);
    // Checked before first() is used: a failed QCOMPARE leaves the function, so an empty list is
    // never read.
    QCOMPARE(prompts.shown().size(), 1);
    const ScriptedPrompts::Shown &shown = prompts.shown().first();
    QCOMPARE(shown.title, PromptService::applicationTitle());
    // Compared in full, not searched, so a procedure name, table name or number slipping into the
    // prompt fails here.
    QCOMPARE(shown.text, expected);
    QCOMPARE(prompt::iconOf(shown.style), int(prompt::Critical));
}

// Before the program knows its language the description is shown as it
// is, still without procedure and number.
void tst_ErrorWording::withoutWordingTheDescriptionStands()
{
    ScriptedPrompts prompts;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("fncOpenDatabase.*Bestand niet gevonden.*53")));
    showError(QStringLiteral("fncOpenDatabase"), QStringLiteral("Bestand niet gevonden"), 53);
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
    QCOMPARE(prompts.shown().first().text, QStringLiteral("Bestand niet gevonden"));
}

// A list of failures names each file or document, and says why in the
// person's words.
void tst_ErrorWording::namedLines()
{
    // Three shapes of line: name in front of a general sentence, name inside the sentence, and
    // name in front of the bare description.
    clsTranslate translate;
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(ErrorWording::fncNamedText(&translate, QStringLiteral("brief.pdf"),
                                        QStringLiteral("refused Unable to fetch row"), ado::adErrEngine),
             QStringLiteral("brief.pdf: The database could not carry this out. Try again later; if it still fails, "
                            "tell your administrator."));
    // The description is the system's message without a path. The wording for ENOSPC has a place
    // for a name, so the name goes in there and isn't repeated in front.
    QCOMPARE(ErrorWording::fncNamedText(&translate, QStringLiteral("brief.pdf"),
                                        QString::fromLocal8Bit(std::strerror(ENOSPC)), ENOSPC),
             QStringLiteral("There is no room left to write 'brief.pdf'. Free some space and try again."));
    // No other wording applies to this text and number, so the description itself follows the
    // name.
    QCOMPARE(ErrorWording::fncNamedText(&translate, QStringLiteral("groot.pdf"), QStringLiteral("too big"), 27),
             QStringLiteral("groot.pdf: too big"));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below, after the declaration.
ARCHIVON_TEST_GUILESS_MAIN(tst_ErrorWording)
#include "tst_ErrorWording.moc"
