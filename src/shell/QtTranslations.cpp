#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

#include <memory>

Q_LOGGING_CATEGORY(lcQtTranslations, "archivon.qttranslations")

namespace QtTranslations {

namespace {

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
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
    std::unique_ptr<QTranslator> &current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    // Qt speaks English of itself.
    if (locale.language() == QLocale::English)
        return true;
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
    current = std::move(translator);
    return true;
}

} // namespace QtTranslations
