#include "QtTranslations.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

class tst_QtTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase();
    void standardButtonsSpeakTheLanguage_data();
    void standardButtonsSpeakTheLanguage();
    void theSameLanguageAgainChangesNothing();
};

void tst_QtTranslations::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void tst_QtTranslations::standardButtonsSpeakTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("march");
    QTest::newRow("NL") << 1 << "&Ja" << "Annuleren" << "maart";
    QTest::newRow("UK") << 2 << "&Yes" << "Cancel" << "March";
    QTest::newRow("GE") << 3 << "&Ja" << "Abbrechen" << "März";
    QTest::newRow("FR") << 4 << "&Oui" << "Annuler" << "mars";
    QTest::newRow("unknown language: Dutch, as the program speaks") << 0 << "&Ja" << "Annuleren" << "maart";
}

void tst_QtTranslations::standardButtonsSpeakTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, yes);
    QFETCH(QString, cancel);
    QFETCH(QString, march);
    // Installed one after another, as a second language setting would.
    QVERIFY2(QtTranslations::install(language), "Qt's translations are missing (qt6-translations-l10n)");
    // The texts Qt's standard buttons show.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    // The calendar of the date dialog.
    QCOMPARE(QLocale().monthName(3), march);
}

// The start names the language before and after the database opens; the
// second time, the windows are not made to take in new texts again.
void tst_QtTranslations::theSameLanguageAgainChangesNothing()
{
    class LanguageChanges final : public QObject {
    public:
        int count = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LanguageChange)
                ++count;
            return false;
        }
    };
    QVERIFY(QtTranslations::install(3));
    LanguageChanges changes;
    QCoreApplication::instance()->installEventFilter(&changes);
    QVERIFY(QtTranslations::install(3));
    QCOMPARE(changes.count, 0);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // Another language is put in place, and back again.
    QVERIFY(QtTranslations::install(1));
    QVERIFY(changes.count > 0);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuleren"));
    QVERIFY(QtTranslations::install(2));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QVERIFY(QtTranslations::install(1));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuleren"));
    QCoreApplication::instance()->removeEventFilter(&changes);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_QtTranslations)
#include "tst_QtTranslations.moc"
