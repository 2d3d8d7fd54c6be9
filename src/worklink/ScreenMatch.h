#pragma once

#include "clsAllScreens.h"
#include "clsScreenSetting.h"

#include <QList>
#include <QString>
#include <QStringList>

// How a capture is turned into search values: the words of an element's
// text, the choice of words a recorded row makes, and the match of a
// capture against the recorded screens of a type.
namespace ScreenMatch {

// The words of a text: the text without the spaces around it, split at
// every single space; two spaces in a row give an empty word, which keeps
// its number.
QStringList fncWords(const QString &prmText);

// The search value of a text under a row's word choice (";"-separated
// word numbers left out, or "xlast;N": all but the last N words), the
// chosen words joined by one space.
QString fncSearchValue(const QString &prmText, const QString &prmSearchTokens);

// The search values list of a capture: item k holds the value for the
// dossier field of order k. The first screen whose first element has the
// class of the capture's first element decides; its rows pair with the
// capture's elements by position. "" when no screen matches.
QString fncGetSearchValues(const QList<clsScreenSetting> &prmCaptureList, const clsAllScreens &prmScreens);

} // namespace ScreenMatch
