/*
 * Carries a dossier out of the program: as a small command file that reopens it, mailed or put in
 * a folder, as a calendar item holding that command file, or as a mail with its documents. Each
 * action builds its files in an ActionFolder of its own, which goes when the action ends unless
 * keep() was called. The mail road merges the TIFF scans behind a cover page, and the merged file
 * is turned into a PDF while the mail is staged. Failures travel as a DbError or an error number,
 * where 0 means done. Field lists are texts of label, "$@$" and value.
 */
#include "DossierActions.h"

#include "BusyIndicator.h"
#include "CommandSender.h"
#include "FileHandling.h"
#include "General.h"
#include "PromptService.h"
#include "TiffFile.h"
#include "clsTranslate.h"
#include "modCreateGuid.h"
#include "modCreatePdf.h"
#include "modMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcDossierMail, "archivon.dossier.mail")

namespace dossierwindow {

namespace {

// Has to stay equal to the separator used when the field texts are made, or valueOf() finds no
// values.
const QString kActionFieldSeparator = QStringLiteral("$@$");
// Includes the dot, so it is added straight to a name.
const QString kShortcutExtension = QStringLiteral(".edf");
// The working file that gathers cover page and scans; the mail shows it under the converted name
// below.
const QString kCoverName = QStringLiteral("Dossier.tif");
const QString kConvertedName = QStringLiteral("Dossier.pdf");
// The shortcut's type, as the desktop knows ".edf" files.
const QString kShortcutType = QStringLiteral("application/x-archivon-command");

DbError fail(int number, const QString &text)
{
    return {number, text, {}};
}

// Takes the error number as an argument instead of reading errno, because the calls that build the
// text could change errno. The system's text comes in the locale's encoding.
QString systemError(const QString &path, int number)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(number)));
}

// Looks at the last three characters only, in either case: "A.TIF" counts, while "a.tiff" ends in
// "iff" and is handled as an ordinary document.
bool isTiff(const QString &path)
{
    return path.right(3).toLower() == QLatin1String("tif");
}

// "label$@$value": the value, empty when there is none.
QString valueOf(const QString &entry)
{
    // Splits at the first separator, so a value that holds one itself stays whole: "A$@$B$@$C"
    // gives "B$@$C".
    const qsizetype at = entry.indexOf(kActionFieldSeparator);
    return at < 0 ? QString() : entry.mid(at + kActionFieldSeparator.size());
}

// The counterpart of valueOf(): an entry without a separator is all label.
QString labelOf(const QString &entry)
{
    const qsizetype at = entry.indexOf(kActionFieldSeparator);
    return at < 0 ? entry : entry.left(at);
}

void showMailError(PromptService &prompts, const QString &description, int number)
{
    showError(prompts, QStringLiteral("sending mail"), description, number, prompt::OkOnly);
}

} // namespace

DbError ActionFolder::open(const QString &prmKind)
{
    // Reopening drops the folder of an earlier open(), and leaves the path empty if a later step
    // fails, so that pathFor() then gives nothing.
    remove();
    QString temp;
    if (const qint32 why = FileHandling::fncGetTempPath(temp))
        return fail(why, QStringLiteral("The temporary folder cannot be used (%1)").arg(why));
    // mkdtemp writes the chosen letters over the six X's in this very buffer and creates the
    // folder for this user alone. The buffer must therefore be writable, and holds the real path
    // afterwards.
    QByteArray name = QFile::encodeName(temp + prmKind + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(name.data())) {
        // Saved at once, since building the message may change errno.
        const int why = errno;
        return fail(why, systemError(temp, why));
    }
    m_path = QFile::decodeName(name);
    return {};
}

// The fallback is used only when safePathIn gives no path for the wanted name. The result can
// still be empty, with no open folder or with both names refused, so callers test it before
// writing.
QString ActionFolder::pathFor(const QString &prmName, const QString &prmFallback) const
{
    if (m_path.isEmpty())
        return {};
    const QString path = FileHandling::safePathIn(m_path, prmName);
    return path.isEmpty() ? FileHandling::safePathIn(m_path, prmFallback) : path;
}

void ActionFolder::remove()
{
    // This test must stay: QDir takes an empty path for the current directory, which
    // removeRecursively() would then delete. It also makes a second call harmless.
    if (m_path.isEmpty())
        return;
    QDir(m_path).removeRecursively();
    m_path.clear();
}

QByteArray fncShortcutText(const QString &prmDossierType, qint32 prmRefId)
{
    // Type "ABC" and RefId 42 give the line "Param=ABC;42". The text starts empty, and
    // fncWriteShortcutFile takes an empty result to mean that the type cannot be written.
    QByteArray text;
    CommandSender::fncCommandFileText({QStringLiteral("[Input]"), QStringLiteral("Command=opendossier"),
                                       QStringLiteral("Param=") + prmDossierType + QLatin1Char(';')
                                           + QString::number(prmRefId)},
                                      text);
    return text;
}

DbError fncWriteShortcutFile(const ActionFolder &prmFolder, const QString &prmDossierType, qint32 prmRefId,
                             const QString &prmDescription, QString &prmPath)
{
    // Cleared first, so the caller holds a path only after success.
    prmPath.clear();
    // A description of blanks would make a hidden file nobody finds.
    const QString path = prmDescription.trimmed().isEmpty()
        ? prmFolder.pathFor(QStringLiteral("Dossier") + kShortcutExtension, QString())
        : prmFolder.pathFor(prmDescription + kShortcutExtension, QStringLiteral("Dossier") + kShortcutExtension);
    if (path.isEmpty())
        return fail(EBADF, QStringLiteral("The shortcut has no folder to be written in"));
    QFile file(path);
    // The folder is the action's own: the name is new.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(EIO, QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray text = fncShortcutText(prmDossierType, prmRefId);
    if (text.isEmpty()) {
        file.close();
        file.remove();
        return fail(EINVAL, QStringLiteral("The dossier type %1 cannot be named in a shortcut").arg(prmDossierType));
    }
    // A write may only reach QFile's buffer, so a full disk can show up as late as the flush. The
    // reason is read before close(), which resets it, and the partial file is removed.
    if (file.write(text) != text.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        file.remove();
        return fail(EIO, QStringLiteral("%1: %2").arg(path, why));
    }
    file.close();
    prmPath = path;
    return {};
}

DbError fncPlaceShortcut(const QString &prmShortcut, const QString &prmFolder, QString &prmPlaced)
{
    prmPlaced.clear();
    // The shortcut keeps its file name; only the folder changes.
    const QString target = FileHandling::safePathIn(prmFolder, QFileInfo(prmShortcut).fileName());
    if (target.isEmpty() || !FileHandling::fncFolderExists(prmFolder))
        return fail(ENOENT, systemError(prmFolder, ENOENT));
    // exists() follows links and answers false for one whose target is gone, so links are tested
    // separately. Testing here gives a taken name its own error, EEXIST, apart from a move that
    // fails.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return fail(EEXIST, systemError(target, EEXIST));
    // A plain move that never replaces a file, also onto another disk.
    if (FileHandling::fncMoveFile(prmShortcut, target) != 1)
        return fail(EIO, QStringLiteral("%1 could not be moved to %2").arg(prmShortcut, target));
    prmPlaced = target;
    return {};
}

DbError fncMailShortcut(const QString &prmDossierType, qint32 prmRefId, const QString &prmDescription,
                        MailClient &prmClient)
{
    ActionFolder folder;
    if (DbError error = folder.open(); error.isError())
        return error;
    QString shortcut;
    if (DbError error = fncWriteShortcutFile(folder, prmDossierType, prmRefId, prmDescription, shortcut);
        error.isError())
        return error;
    MailMessage message;
    // Uses the description as it is, even when blank; only the file name falls back to "Dossier".
    message.subject = QStringLiteral("Dossier van '") + prmDescription + QLatin1Char('\'');
    // The mail takes its own copy of the shortcut, which stays while the
    // user keeps the message open; the action's folder goes now.
    return modMail::composeMail(prmClient, message, {shortcut}, {QFileInfo(shortcut).fileName()});
}

CalendarItem fncShortcutCalendarItem(CalendarItem::Kind prmKind, const QString &prmDossierType, qint32 prmRefId,
                                     const QString &prmDescription, const QDateTime &prmNow)
{
    CalendarItem item;
    item.kind = prmKind;
    // Unique across calendars: a calendar program takes an item whose
    // identifier it knows for a change of that one. Without a GUID, the
    // moment and the dossier tell this item from the others.
    if (modCreateGuid::fncCreateGuid(item.uid) != 0)
        item.uid = QStringLiteral("%1-%2-%3@archivon")
                       .arg(prmNow.toMSecsSinceEpoch())
                       .arg(prmRefId)
                       .arg(int(prmKind));
    item.stamp = prmNow;
    if (prmKind == CalendarItem::Appointment) {
        // The first full half hour from now, as a new appointment in a
        // calendar starts.
        QDateTime minute = prmNow;
        // Drops seconds and milliseconds, so comparing with prmNow tells whether now is exactly on
        // a minute. 10:17:20 becomes 10:17, 17 past, and starts 13 minutes later at 10:30.
        // 10:30:00 sharp starts at once, but 10:30:05 moves on to 11:00. Late in the evening
        // addSecs carries over into the next day.
        minute.setTime(QTime(prmNow.time().hour(), prmNow.time().minute()));
        const int past = minute.time().minute() % 30;
        item.start = minute.addSecs(past == 0 && minute == prmNow ? 0 : qint64(30 - past) * 60);
        item.end = item.start.addSecs(30 * 60);
        item.summary = QStringLiteral("Afspraak voor ") + prmDescription;
    }
    // Calendar items of either sort carry the shortcut as an attachment, built in memory without a
    // file on disk.
    const QString name = prmDescription.trimmed().isEmpty() ? QStringLiteral("Dossier") : prmDescription;
    item.attachments.append({name + kShortcutExtension, kShortcutType, fncShortcutText(prmDossierType, prmRefId)});
    return item;
}

DbError fncHandToCalendar(const CalendarItem &prmItem, const QString &prmName, CalendarClient &prmClient)
{
    // Named apart from the folders of actions, which never outlive them.
    ActionFolder folder;
    if (DbError error = folder.open(QStringLiteral("calendar")); error.isError())
        return error;
    const QString path = prmName.trimmed().isEmpty()
        ? folder.pathFor(QStringLiteral("Dossier.ics"), QString())
        : folder.pathFor(prmName + QStringLiteral(".ics"), QStringLiteral("Dossier.ics"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(EIO, QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray text = prmItem.toICalendar();
    // Flushed and closed before the calendar program gets the path, so that it reads the whole
    // text.
    if (file.write(text) != text.size() || !file.flush())
        return fail(EIO, QStringLiteral("%1: %2").arg(path, file.errorString()));
    file.close();
    QString why;
    if (const int number = prmClient.open(path, &why))
        return fail(number, why);
    // Reached only once the calendar program has accepted the file, which it may read after this
    // function returns. On the earlier returns the folder goes with the object.
    folder.keep();
    return {};
}

// Appends all pages of prmSource, 1 up to its page count, behind those in prmTarget. Counting and
// appending share one report to the user, so callers only pass the number on.
qint32 fncAddTiffToTiff(PromptService &prmPrompts, const QString &prmTarget, const QString &prmSource)
{
    int pages = 0;
    DbError error = TiffFile::pageCount(prmSource, pages);
    if (!error.isError())
        error = TiffFile::appendPages(prmTarget, prmSource, 1, pages);
    if (error.isError()) {
        // The image library's reason, with the paths, is for the log.
        qCWarning(lcDossierMail).noquote() << "The scan" << prmSource << "could not be added:" << error.description;
        showError(prmPrompts, QStringLiteral("fncAddTiffToTiff"),
                  QStringLiteral("Een scan kon niet worden gelezen of samengevoegd. Controleer of de scan in orde is "
                                 "en probeer het opnieuw."),
                  error.number);
    }
    return error.number;
}

QString fncMailNote(const QString &prmIntro, const QStringList &prmDossierFields)
{
    // Each field starts with its own line break, so the note ends without one: "Naam$@$X" adds a
    // line "Naam: X".
    QString note = prmIntro;
    for (const QString &entry : prmDossierFields)
        note += QStringLiteral("\r\n") + labelOf(entry) + QStringLiteral(": ") + valueOf(entry);
    return note;
}

qint32 fncMailDocuments(bool prmConvert, const QStringList &prmFiles, const QStringList &prmDossierFields,
                        clsTranslate *prmTranslate, PromptService &prmPrompts, MailClient &prmClient)
{
    // Signing on comes first, so that no document is copied or converted when mail is unavailable.
    // Only 1 means success.
    if (General::fncMapiSignOn(prmClient) != 1) {
        prmPrompts.msgBox(translatedText(prmTranslate, QStringLiteral("Aanmelden voor email mislukt!")),
                          prompt::Information, PromptService::applicationTitle());
        return ENOENT;
    }
    // The same staging as the document search's mail: a scan is made into
    // a PDF there, and one that cannot be stops the mail rather than go
    // missing from it unnoticed.
    modMail::MailStaging staging;
    if (const DbError error = staging.open(); error.isError()) {
        showMailError(prmPrompts, error.description, error.number);
        return error.number;
    }
    for (const QString &file : prmFiles) {
        const bool scan = prmConvert && isTiff(file);
        // Converted scans all ask for this one name. fncMailChosenDocuments passes a single scan,
        // the merged one; without conversion a scan keeps its own name and form.
        const QString name = scan ? kConvertedName : QFileInfo(file).fileName();
        if (const DbError error = staging.add(
                file, name, scan ? modMail::MailStaging::Form::ScanAsPdf : modMail::MailStaging::Form::AsIs);
            error.isError()) {
            showMailError(prmPrompts, error.description, error.number);
            return error.number;
        }
    }
    MailMessage message;
    message.subject = translatedText(prmTranslate, QStringLiteral("Doorsturen dossier"));
    message.body = fncMailNote(translatedText(prmTranslate, QStringLiteral("Doorsturen dossier:")), prmDossierFields);
    if (const DbError error = modMail::composeMail(prmClient, message, staging); error.isError()) {
        showMailError(prmPrompts, error.description, error.number);
        return error.number;
    }
    return 0;
}

qint32 fncMailChosenDocuments(const QStringList &prmFiles, const QString &prmStamp, const QStringList &prmDossierFields,
                              clsTranslate *prmTranslate, PromptService &prmPrompts, BusyIndicator *prmBusy,
                              MailClient &prmClient)
{
    // The indicator is optional, and without one the steps pass silently.
    auto step = [&](const QString &text) {
        if (!prmBusy)
            return;
        prmBusy->setText(translatedText(prmTranslate, text));
        prmBusy->refresh();
    };
    if (prmBusy) {
        prmBusy->setCaption(translatedText(prmTranslate, QStringLiteral("Aanmaken email")));
        prmBusy->setText(translatedText(prmTranslate, QStringLiteral("Bezig met het samenstellen van de documenten")));
        prmBusy->showBusy();
        prmBusy->refresh();
    }
    // The cover page and everything else this mail makes live here, and
    // go with it on every road out.
    ActionFolder folder;
    if (const DbError error = folder.open(); error.isError()) {
        showError(prmPrompts, QStringLiteral("fncMailChosenDocuments"), error.description, error.number);
        return error.number;
    }
    // The cover page is made before the loop because the scans are appended to this file, in list
    // order. With a.tif of 2 pages, b.doc and c.tif of 3, the mail gets b.doc and one PDF of the
    // cover page followed by those 5 pages.
    QString cover = folder.pathFor(kCoverName, kCoverName);
    if (const qint32 why = General::fncAddPageToTiff(prmPrompts, cover, prmStamp))
        return why;
    QStringList files;
    for (const QString &file : prmFiles) {
        if (file.trimmed().isEmpty())
            continue;
        if (isTiff(file)) {
            if (const qint32 why = fncAddTiffToTiff(prmPrompts, cover, file))
                return why;
        } else {
            files << file;
        }
    }
    files << cover;
    step(QStringLiteral("Bezig met het opstellen van de email"));
    const qint32 result = fncMailDocuments(true, files, prmDossierFields, prmTranslate, prmPrompts, prmClient);
    step(QStringLiteral("Bezig met het verwijderen van de tijdelijke bestanden"));
    // Must wait until the mail is composed, as the cover file lies in this folder. The path is
    // cleared too, so a later remove() finds nothing to do.
    folder.remove();
    return result;
}

// Names the folder after the values of the first two fields, such as "12 Jansen" for "12" and
// "Jansen". value() gives an empty text past the end, so a list of fewer than two entries works
// too.
QString fncCopyTarget(const QString &prmFolder, const QStringList &prmDossierFields)
{
    // Trimmed here, where the name is checked, not later where it is
    // written: "Jansen " must not end up in an existing "Jansen".
    const QString name = (valueOf(prmDossierFields.value(0)) + QLatin1Char(' ') + valueOf(prmDossierFields.value(1))).trimmed();
    return FileHandling::safePathIn(prmFolder, name);
}

QString fncExportFailuresText(const clsTranslate *prmTranslate, const QString &prmTarget,
                              const QStringList &prmFailures)
{
    // Keeps the message box readable: 23 failures give 20 lines and then "en nog 3 andere.", while
    // exactly 20 give no closing line.
    constexpr qsizetype kMostLines = 20;
    QString text = translatedText(prmTranslate, QStringLiteral("Niet alles is gekopieerd naar $%$:"), {prmTarget});
    for (qsizetype i = 0; i < prmFailures.size() && i < kMostLines; ++i)
        text += QStringLiteral("\n") + prmFailures.at(i);
    if (prmFailures.size() > kMostLines)
        text += QStringLiteral("\n")
            + translatedText(prmTranslate, QStringLiteral("en nog $%$ andere."),
                             {QString::number(prmFailures.size() - kMostLines)});
    return text;
}

} // namespace dossierwindow
