/*
 * Shows the folder dialog and lets through only an absolute path to an existing folder; anything
 * else looks like a cancel to the caller.
 */
#include "ModBrowseFolder.h"

#include "ComDlg.h"
#include "PromptService.h"

#include <QFileInfo>

namespace ModBrowseFolder {

QString fncBrowseForFolder(PromptService &prmPrompts, quintptr prmOwner, const QString &prmTitle, qint32 prmFlags)
{
    const QString chosen = ComDlg::fncTrimNull(prmPrompts.folderDialog(prmTitle, prmOwner));
    if (chosen.isEmpty())
        return QString();
    const QFileInfo folder(chosen);
    if (!folder.isAbsolute() || !folder.isDir())
        return QString();
    return chosen;
}

} // namespace ModBrowseFolder
