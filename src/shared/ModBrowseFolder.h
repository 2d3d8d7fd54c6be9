#pragma once

#include <QString>

class PromptService;

// The folder picker.
namespace ModBrowseFolder {

// The chosen folder's path, or an empty text when the user cancelled or
// chose something that is no folder on disk (a printer, a network place).
// The picker always checks a typed folder and can make a new one, so the
// callers' flags add nothing to it. The picker is prmPrompts'.
QString fncBrowseForFolder(PromptService &prmPrompts, quintptr prmOwner, const QString &prmTitle, qint32 prmFlags = 0);

} // namespace ModBrowseFolder
