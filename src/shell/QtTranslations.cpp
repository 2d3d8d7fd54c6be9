#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

#include <memory>

Q_LOGGING_CATEGORY(lcQtTranslations, "archivon.qttranslations")

namespace QtTranslations {

namespace {

// What the last call put in place: its language, and Qt's translator for it
// (none for English, which Qt speaks of itself).
struct Installed {
    std::unique_ptr<QTranslator> translator;
    QLocale::Language language = QLocale::AnyLanguage;
};

Installed &installed()
{
    static Installed current;
    return current;
}

} // namespace

QLocale localeOf(qint32 prmLanguage)
{
    switch (prmLanguage) {
    case 2: return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case 3: return QLocale(QLocale::German, QLocale::Germany);
    case 4: return QLocale(QLocale::French, QLocale::France);
    default: return QLocale(QLocale::Dutch, QLocale::Netherlands);
    }
}

bool install(qint32 prmLanguage)
{
    const QLocale locale = localeOf(prmLanguage);
    QLocale::setDefault(locale);
    Installed &current = installed();
    // The start names the language twice, before and after the database
    // opens: the same language again keeps what is in place, without making
    // every window take in new texts twice over.
    if (current.language == locale.language())
        return true;
    if (current.translator) {
        QCoreApplication::removeTranslator(current.translator.get());
        current.translator.reset();
    }
    current.language = QLocale::AnyLanguage;
    // Qt speaks English of itself.
    if (locale.language() == QLocale::English) {
        current.language = QLocale::English;
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" is the catalogue that brings in qtbase and the other modules.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        qCWarning(lcQtTranslations).noquote() << "Qt's translations for" << locale.name() << "are not in" << folder
                                              << "(package qt6-translations-l10n); its dialogs stay English.";
        return false;
    }
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    current.translator = std::move(translator);
    current.language = locale.language();
    return true;
}

} // namespace QtTranslations
