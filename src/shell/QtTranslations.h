#pragma once

#include <QLocale>

// Qt's own texts (the standard buttons of questions, the file and print
// dialogs) and its calendar in the program's language, so that a question
// in Dutch does not offer "Retry" and "Cancel". The translations are
// Qt's, from its translations folder (Debian: qt6-translations-l10n).
namespace QtTranslations {

// The locale of a language number (1 NL, 2 UK, 3 GE, 4 FR); Dutch for any
// other, the language the program then speaks.
QLocale localeOf(qint32 prmLanguage);

// Installs Qt's translations for the language in place of those of an
// earlier call and makes its locale the default. False when Qt's
// translation file for it is missing: Qt's texts then stay English.
bool install(qint32 prmLanguage);

} // namespace QtTranslations
