#pragma once

#include "CalendarClient.h"
#include "CalendarItem.h"
#include "DbError.h"
#include "MailClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class BusyIndicator;
class PromptService;
class clsTranslate;

// The dossier window's actions on the whole dossier, without the window:
// the shortcut file, its place in a folder, the mail of chosen documents
// with a stamped cover page, and the folder a copy of the dossier goes to.
// Messages are shown where the window shows them; texts the user sees go
// through prmTranslate (Dutch without one).
namespace dossierwindow {

// A new, empty folder of one action inside the private temporary folder.
// Whatever the action writes goes in here, so no file left by an earlier
// action (or anybody else) can stand in for one of its own, and when the
// action ends the folder goes with everything in it: exactly what the
// action made, and nothing else.
class ActionFolder {
public:
    ActionFolder() = default;
    ~ActionFolder() { remove(); }
    ActionFolder(const ActionFolder &) = delete;
    ActionFolder &operator=(const ActionFolder &) = delete;

    // Makes the folder, named after prmKind and a random part: no error,
    // or its number (errno where the system gave one) with its description.
    [[nodiscard]] DbError open(const QString &prmKind = QStringLiteral("action"));
    const QString &path() const { return m_path; }
    // The path of prmName, made safe, inside the folder; of prmFallback
    // when prmName cannot be a file name.
    QString pathFor(const QString &prmName, const QString &prmFallback) const;
    // Removes the folder and what it holds now.
    void remove();
    // Leaves the folder for a program that reads it after the action has
    // ended; it goes with the temporary folder.
    void keep() { m_path.clear(); }

private:
    QString m_path;
};

// The dossier shortcut that the command interface reads: "[Input]",
// "Command=opendossier" and "Param=" with the type key, ";" and the
// dossier's RefId, each line ended by CR LF, as every command file is
// written. Empty for a type key that holds a line break.
QByteArray fncShortcutText(const QString &prmDossierType, qint32 prmRefId);

// Writes the shortcut into prmFolder, named after the dossier's
// description with ".edf" ("Dossier.edf" when the description cannot be a
// file name); prmPath receives its path. No error, or its errno number with
// its description (prmPath empty then).
[[nodiscard]] DbError fncWriteShortcutFile(const ActionFolder &prmFolder, const QString &prmDossierType,
                                           qint32 prmRefId, const QString &prmDescription, QString &prmPath);

// Moves the shortcut into prmFolder under its own name, never over a file
// that is there; prmPlaced receives the new path. No error, or its errno
// number with its description (EEXIST when the name is taken).
[[nodiscard]] DbError fncPlaceShortcut(const QString &prmShortcut, const QString &prmFolder, QString &prmPlaced);

// A new message in the user's mail program that carries the dossier's
// shortcut (fncWriteShortcutFile), with the subject "Dossier van '", the
// description and "'". No error, or its number with its description.
[[nodiscard]] DbError fncMailShortcut(const QString &prmDossierType, qint32 prmRefId, const QString &prmDescription,
                                      MailClient &prmClient);

// The appointment or task that carries the dossier's shortcut, named after
// the description with ".edf": an appointment "Afspraak voor " and the
// description, from the first full half hour at or after prmNow, for half
// an hour; a task without a subject.
CalendarItem fncShortcutCalendarItem(CalendarItem::Kind prmKind, const QString &prmDossierType, qint32 prmRefId,
                                     const QString &prmDescription, const QDateTime &prmNow);

// Hands prmItem to the desktop's calendar program as an iCalendar file
// named after prmName (".ics"), written in a folder of its own in the
// private temporary folder. The folder stays for the calendar program to
// read and goes with the temporary folder; when the hand-over fails it
// goes at once. No error, or its number with its description.
[[nodiscard]] DbError fncHandToCalendar(const CalendarItem &prmItem, const QString &prmName,
                                        CalendarClient &prmClient);

// Appends every page of the TIFF file prmSource to prmTarget. 0; on a
// failure the error is shown through prmPrompts ("Error in
// fncAddTiffToTiff") and its number returned, and prmTarget is left as it
// was.
[[nodiscard]] qint32 fncAddTiffToTiff(PromptService &prmPrompts, const QString &prmTarget, const QString &prmSource);

// The note of the dossier mail: prmIntro, then for each cover-sheet field
// ("label$@$value") CR LF, the label, ": " and the value.
QString fncMailNote(const QString &prmIntro, const QStringList &prmDossierFields);

// Hands prmFiles to the user's mail program as the attachments of a new
// message, in their order: subject "Doorsturen dossier", and a note of
// the cover sheet's fields (fncMailNote after "Doorsturen dossier:"). With
// prmConvert a TIFF file (a name ending in "tif") goes as a PDF of its
// pages named "Dossier.pdf"; any other file goes under its own name. When
// no message can be handed over, "Aanmelden voor email mislukt!" is shown;
// any other failure (a conversion included) is shown as "Error sending
// mail", and nothing is mailed. Files made here are gone afterwards,
// except the copies the mail program reads; a stored document is only
// ever copied (the mail's staging takes temporary files of the program's
// own). 0, or the error number.
[[nodiscard]] qint32 fncMailDocuments(bool prmConvert, const QStringList &prmFiles, const QStringList &prmDossierFields,
                                      clsTranslate *prmTranslate, PromptService &prmPrompts,
                                      MailClient &prmClient = MailClient::instance());

// The mail of documents chosen in a dossier tab: a blank page stamped with
// prmStamp, with the pages of every chosen TIFF file appended, goes out
// as "Dossier.pdf" after the other documents, which go under their own
// names (fncMailDocuments). Empty paths are passed over. Everything made for the mail is
// removed afterwards, whatever happened; no chosen file is ever deleted
// here. prmBusy (when given) shows the steps. 0, or the error number of
// the step that failed, after its message.
[[nodiscard]] qint32 fncMailChosenDocuments(const QStringList &prmFiles, const QString &prmStamp,
                                            const QStringList &prmDossierFields, clsTranslate *prmTranslate,
                                            PromptService &prmPrompts, BusyIndicator *prmBusy = nullptr,
                                            MailClient &prmClient = MailClient::instance());

// The folder a copy of the dossier goes to: in prmFolder, named after the
// values of the first two cover-sheet fields joined by a blank (trimmed),
// made safe for a folder name. Empty when that cannot be a name.
QString fncCopyTarget(const QString &prmFolder, const QStringList &prmDossierFields);

// The one message that ends a copy to a folder that did not write
// everything: the folder, then one line per item left out (at most 20,
// then how many more).
QString fncExportFailuresText(const clsTranslate *prmTranslate, const QString &prmTarget,
                              const QStringList &prmFailures);

} // namespace dossierwindow
