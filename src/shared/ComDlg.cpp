/*
 * Turns a NUL-separated type list and the caller's arguments into one dialog request, has the
 * prompt service answer it, and hands the outcome back through the reference arguments. The
 * open-file call only supplies a default filter and fixed flags, then goes through the general
 * dialog function. No state is kept between calls.
 */
#include "ComDlg.h"

#include "PromptService.h"
#include "SimpelFunc.h"

#include <QDir>

namespace ComDlg {

namespace {

const QChar nul(u'\0');

// The type list as pairs; an empty description (two NULs in a row) ends it.
QList<prompt::FileFilter> filtersOf(const QString &filter)
{
    QList<prompt::FileFilter> filters;
    const QStringList parts = filter.split(nul);
    // Steps by pair; the bound drops a last part without a partner, such as the empty one split
    // leaves after the closing NUL: one description and one pattern, each NUL-ended, give three
    // parts and one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty())
            break;
        filters.append({parts.at(i), parts.at(i + 1)});
    }
    return filters;
}

} // namespace

qint32 fncGetOpenFileName(PromptService &prmPrompts, QString &prmFileName, const QString &prmFilter,
                          const QString &prmInitDir, const QString &prmTitle, quintptr prmOwner)
{
    QString filter = prmFilter;
    if (filter.trimmed().isEmpty())
        filter = fncAddFilterItem(QStringLiteral("*.*"), QStringLiteral("All files (*.*)"));
    QString fileName;
    qint32 flags = prompt::FileMustExist | prompt::NoChangeDir | prompt::HideReadOnly;
    const qint32 result = fncFileDialog(prmPrompts, fileName, &flags, prmInitDir, filter, 1, QString(), prmTitle,
                                        prmOwner, true);
    prmFileName = fncTrimNull(fileName);
    return result;
}

qint32 fncFileDialog(PromptService &prmPrompts, QString &prmFileName, qint32 *prmFlags, const QString &prmInitDir,
                     const QString &prmFilter, qint32 prmFilterIndex, const QString &prmDefaultExt,
                     const QString &prmTitle, quintptr prmOwner, bool prmOpen)
{
    prompt::FileDialogRequest request;
    request.open = prmOpen;
    request.fileName = fncTrimNull(prmFileName);
    request.initialFolder = prmInitDir.isEmpty() ? QDir::currentPath() : prmInitDir;
    request.filters = filtersOf(prmFilter);
    request.filterIndex = prmFilterIndex;
    request.defaultExtension = prmDefaultExt;
    request.title = prmTitle;
    request.flags = prmFlags ? *prmFlags : 0;
    request.owner = prmOwner;

    const std::optional<prompt::FileDialogAnswer> answer = prmPrompts.fileDialog(request);
    // On cancel the proposed name is cleared, so it cannot pass for a choice, while *prmFlags
    // keeps the value the caller put in.
    if (!answer) {
        prmFileName = QString();
        return -1;
    }
    if (prmFlags)
        *prmFlags = answer->flags;
    // The whole chosen path: a long path is never cut to a fixed length.
    prmFileName = fncTrimNull(answer->fileName);
    return 0;
}

QString fncAddFilterItem(const QString &prmPattern, const QString &prmDescription)
{
    // The closing NUL lets several items be joined by plain concatenation into one list.
    return prmDescription + nul + prmPattern + nul;
}

QString fncTrimNull(const QString &prmText)
{
    QString text = prmText;
    SimpelFunc::fncCutAtNull(text);
    return text;
}

} // namespace ComDlg
