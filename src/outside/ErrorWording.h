#pragma once

#include <QString>

#include <functional>

class clsTranslate;

// The words of the program's error reports. A report's description is
// either a text of the program's own (a Dutch key, or already the user's
// words) or what a lower layer said in its own words: the database
// engine's text or the file system's reason, in English and with internal
// names. The person reads the first in the user's language and, for the
// second, a sentence that says what happened and what to do; the report's
// log line keeps the original.
namespace ErrorWording {

// The text for description and number in the language of translator
// (Dutch without one).
QString fncUserText(const clsTranslate *prmTranslate, const QString &prmDescription, int prmNumber);

// One line of a list of failures: prmName, and why in the person's words
// (the system's reason for a file names the file itself).
QString fncNamedText(const clsTranslate *prmTranslate, const QString &prmName, const QString &prmDescription,
                     int prmNumber);

// Lets every error report speak through the translator that translator()
// hands out at the time of the report (it may change, or be gone, while
// the program runs). An empty function restores the plain description.
void install(std::function<const clsTranslate *()> translator);

} // namespace ErrorWording
