#pragma once

#include <QString>

class PromptService;

// The file-open and file-save dialog with the type-list builder. The type
// list is kept in the program's text form: pairs of a description and a
// pattern, each followed by a NUL character.
namespace ComDlg {

// Open dialog for an existing file. prmFileName receives the chosen path,
// or an empty text when the user cancelled. 0 when a file was chosen, -1
// when not. A blank filter lists every file. The dialog is prmPrompts'.
qint32 fncGetOpenFileName(PromptService &prmPrompts, QString &prmFileName, const QString &prmFilter = QString(),
                          const QString &prmInitDir = QString(), const QString &prmTitle = QString(),
                          quintptr prmOwner = 0);

// Open (prmOpen yes) or save dialog. prmFileName goes in as the proposed
// name and comes back as the chosen path (empty on cancel); prmFlags, when
// given, receives the flags as the dialog left them. An empty initial
// folder means the current folder. 0 when a file was chosen, -1 when not.
qint32 fncFileDialog(PromptService &prmPrompts, QString &prmFileName, qint32 *prmFlags = nullptr,
                     const QString &prmInitDir = QString(), const QString &prmFilter = QString(), qint32 prmFilterIndex = 1,
                     const QString &prmDefaultExt = QString(), const QString &prmTitle = QString(),
                     quintptr prmOwner = 0, bool prmOpen = true);

// One pair of the type list: the description, NUL, the pattern, NUL.
QString fncAddFilterItem(const QString &prmPattern, const QString &prmDescription);

// The text up to its first NUL; the whole text when it has none.
QString fncTrimNull(const QString &prmText);

} // namespace ComDlg
