/*
 * Places documents as attachments in a folder made for one mail and hands them with a message to
 * the mail client, turning notes and scans into PDFs on the way. A MailStaging has to be opened
 * before files are added; composeMail then passes its file list to the client and calls keep only
 * after success. Without that call the destructor removes what was staged, which is how the error
 * paths clean up. fncMailViaOutlook wraps this with a check of the client and shows errors to the
 * user.
 */
#include "modMail.h"

#include "FileHandling.h"
#include "FileNames.h"
#include "General.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "modCreatePdf.h"
#include "modRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace modMail {

namespace {

// Well below the 255 bytes a file name may take, with room for " (n)".
constexpr qsizetype longestName = 200;

DbError fail(int number, const QString &text)
{
    return {number, text, {}};
}

// The error number comes in as a parameter, since errno itself may change before the text is
// built.
QString systemError(const QString &path, int number)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(number)));
}

// "." and ".." stand for folders, so a file cannot be placed under them.
bool isUsableName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

// Cuts the part before the extension until the name fits.
QString shortened(const QString &name)
{
    return FileNames::fncFit(name, longestName);
}

// "letter.pdf" with 2 becomes "letter (2).pdf". A name whose only dot comes first, such as
// ".profile", has no extension in this sense and gets the number at its end.
QString numbered(const QString &name, int number)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

// Stored notes come from several programs: UTF-8 when they are valid as
// such, else the single-byte text of the older ones.
QString decodeNote(const QByteArray &bytes)
{
    // The decoder records invalid bytes while it decodes, so hasError tells something only after
    // decode. Latin-1 has a character for each byte value and therefore serves as the last resort.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

MailStaging::~MailStaging()
{
    if (!m_keep)
        discard();
}

DbError MailStaging::open()
{
    QString temp;
    if (const qint32 why = FileHandling::fncGetTempPath(temp))
        return fail(why, QStringLiteral("The temporary folder cannot be used (%1)").arg(why));
    // Joined without a separator, so the temporary path has to end with one. mkdtemp writes the
    // final name over the X's, which is why it gets the array's own writable data.
    QByteArray name = QFile::encodeName(temp + QStringLiteral("mail-XXXXXX"));
    if (!::mkdtemp(name.data())) {
        // Copied at once, before building the message can change errno.
        const int why = errno;
        return fail(why, systemError(temp, why));
    }
    m_folder = QFile::decodeName(name);
    m_files.clear();
    m_takenNames.clear();
    m_keep = false;
    return {};
}

// The order of the steps matters: the extension is changed before the search for a free name, so
// "a.nnt" added after "a.pdf" becomes "a (2).pdf" and does not overwrite it.
QString MailStaging::targetFor(const QString &name, const QString &file, bool *note) const
{
    QString cleaned = name;
    cleaned.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char(':'), QLatin1Char(' '));
    cleaned = SimpelFunc::fncSafeFileName(cleaned).trimmed();
    // First the file's own name stands in, then "Document", with the file's extension if that is a
    // plain one.
    if (!isUsableName(cleaned))
        cleaned = SimpelFunc::fncSafeFileName(QFileInfo(file).fileName()).trimmed();
    if (!isUsableName(cleaned)) {
        const QString suffix = QFileInfo(file).suffix();
        cleaned = FileHandling::isPlainExtension(suffix) ? QStringLiteral("Document.") + suffix
                                                         : QStringLiteral("Document");
    }
    *note = cleaned.right(3).toLower() == QLatin1String("nnt");
    // Only the last three letters count, in any case: "memo.NNT" becomes "memo.pdf".
    if (*note)
        cleaned = cleaned.chopped(3) + QStringLiteral("pdf");
    cleaned = shortened(cleaned);

    QString candidate = cleaned;
    // The list catches names that differ only in case, which the disk may hold side by side; the
    // disk check catches files the list does not know. Each try starts from the cleaned name, so
    // the numbers do not pile up as " (2) (3)".
    for (int number = 2; m_takenNames.contains(candidate.toLower())
         || QFileInfo::exists(FileHandling::safePathIn(m_folder, candidate));
         ++number)
        candidate = numbered(cleaned, number);
    return FileHandling::safePathIn(m_folder, candidate);
}

DbError MailStaging::add(const QString &prmFile, const QString &prmName, Form prmForm)
{
    // The folder is empty before open and again after discard, so files are refused in both
    // states.
    if (m_folder.isEmpty())
        return fail(EBADF, QStringLiteral("The mail has no folder for its attachments"));
    if (!QFileInfo(prmFile).isFile())
        return fail(ENOENT, systemError(prmFile, ENOENT));
    bool note = false;
    const QString target = targetFor(prmName, prmFile, &note);
    if (prmForm == Form::ScanAsPdf) {
        // Made in the temporary folder, then moved under its name here.
        QString pdf;
        DbError why;
        if (const qint32 failed = modCreatePdf::fncTiffToPdf(prmFile, pdf, &why))
            return fail(failed, QStringLiteral("%1 could not be made into a PDF: %2").arg(prmFile, why.description));
        if (FileHandling::fncMoveFile(pdf, target) != 1) {
            // The PDF is not in m_files yet, so discard would not remove it.
            FileHandling::fncDeleteFileIfExists(pdf);
            return fail(EIO, QStringLiteral("%1 could not be placed as %2").arg(pdf, target));
        }
    } else if (note || prmForm == Form::TextAsPdf) {
        DbError why;
        if (fncTextFileToPdf(prmFile, target, &why, m_devices) != 0)
            return why;
    } else {
        QString temp;
        // Without the temporary folder nothing counts as the program's
        // own, and the file is copied: the safe side.
        (void)FileHandling::fncGetTempPath(temp);
        // Only a temporary file of the program itself is moved; a stored
        // document, wherever it lies, is copied and left alone.
        const bool temporary = !temp.isEmpty() && FileHandling::isInsideFolder(prmFile, temp);
        // Both helpers report success as 1, unlike the functions here that return 0.
        const bool placed = temporary ? FileHandling::fncMoveFile(prmFile, target) == 1
                                      : FileHandling::fncCopyFile(prmFile, target, false) == 1;
        if (!placed)
            return fail(EIO, QStringLiteral("%1 could not be placed as %2").arg(prmFile, target));
    }
    // Recorded only once the file is in place; the lower-case name is what targetFor compares with
    // for the next file.
    m_files.append(target);
    m_takenNames.append(QFileInfo(target).fileName().toLower());
    return {};
}

// The files go before the folder that holds them. With the lists and the folder name emptied, a
// second call, such as the destructor's, finds nothing to do.
void MailStaging::discard()
{
    for (const QString &file : std::as_const(m_files))
        FileHandling::fncDeleteFileIfExists(file);
    m_files.clear();
    m_takenNames.clear();
    // A folder that stays goes with the temporary folder when the
    // program ends.
    if (!m_folder.isEmpty())
        (void)FileHandling::fncRemoveDirectory(m_folder);
    m_folder.clear();
}

namespace {

    // Stops at the first error and leaves what was placed so far to the caller's staging, which
    // removes it when it ends.
    DbError stage(MailStaging &staging, const QStringList &files, const QStringList &names)
    {
        if (DbError error = staging.open(); error.isError())
            return error;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // value gives an empty name when there are fewer names than files, where at would be
            // out of range.
            if (DbError error = staging.add(files.at(i), names.value(i)); error.isError())
                return error;
        }
        return {};
    }

} // namespace

DbError composeMail(MailClient &prmClient, MailMessage prmMessage, const QStringList &prmFiles,
                    const QStringList &prmNames, FileDevices &prmDevices)
{
    // Lives only for this call. On an error its destructor removes the files; on success the
    // overload below has marked them as kept.
    MailStaging staging(prmDevices);
    if (DbError error = stage(staging, prmFiles, prmNames); error.isError())
        return error;
    return composeMail(prmClient, std::move(prmMessage), staging);
}

DbError composeMail(MailClient &prmClient, MailMessage prmMessage, MailStaging &prmStaging)
{
    prmMessage.attachments = prmStaging.files();
    QString why;
    // On failure keep is not called, so the files go when the caller's staging ends or is
    // discarded.
    if (const int failed = prmClient.compose(prmMessage, &why))
        return fail(failed, why);
    prmStaging.keep();
    return {};
}

qint32 fncMailViaOutlook(PromptService &prmPrompts, QString &prmSavedMessage, const QString &prmRecipient,
                         const QString &prmSubject, const QString &prmBody, qint32 prmCount,
                         const QStringList &prmFiles, const QStringList &prmNames, MailClient &prmClient)
{
    // Asked before the staging, because adding can move temporary files away from their place;
    // with another mail program nothing must be touched.
    if (modRegistry::fncGetMailClient(prmClient) != modRegistry::MailOutlook)
        return MailNotOutlook;
    // Keeps the count within the list: 5 with three files gives 3, and a negative count gives 0. A
    // mail without attachments is allowed.
    const qsizetype count = qBound(qsizetype(0), qsizetype(prmCount), prmFiles.size());
    MailStaging staging;
    if (const DbError error = stage(staging, prmFiles.mid(0, count), prmNames.mid(0, count)); error.isError()) {
        showError(prmPrompts, QStringLiteral("fncMailViaOutlook"), error.description, error.number);
        return MailFailed;
    }
    return fncMailViaOutlook(prmPrompts, prmSavedMessage, prmRecipient, prmSubject, prmBody, staging, prmClient);
}

qint32 fncMailViaOutlook(PromptService &prmPrompts, QString &prmSavedMessage, const QString &prmRecipient,
                         const QString &prmSubject, const QString &prmBody, MailStaging &prmStaging,
                         MailClient &prmClient)
{
    Q_UNUSED(prmSavedMessage)
    if (modRegistry::fncGetMailClient(prmClient) != modRegistry::MailOutlook)
        return MailNotOutlook;
    // Only whether the utility is there matters, and nothing here needs it.
    (void)fncSuspendResumeClickYes(true);

    MailMessage message;
    // An empty recipient is left out, so the list stays empty instead of holding a blank address.
    if (!prmRecipient.isEmpty())
        message.recipients.append(prmRecipient);
    message.subject = prmSubject;
    message.body = prmBody;
    // The error is looked at only after the call that follows, so that call runs after a failure
    // as well.
    const DbError error = composeMail(prmClient, message, prmStaging);
    (void)fncSuspendResumeClickYes(false); // best effort: as above, only whether the utility is there
    if (error.isError()) {
        showError(prmPrompts, QStringLiteral("fncMailViaOutlook"), error.description, error.number);
        return MailFailed;
    }
    return 0;
}

qint32 fncTextFileToPdf(const QString &prmTextFile, const QString &prmPdfFile, DbError *prmError,
                        FileDevices &prmDevices)
{
    // Hands the error to the caller, when it asked for it, and its number back.
    auto report = [prmError](DbError error) {
        // Taken first, because the error is moved away in the next step.
        const qint32 number = error.number;
        if (prmError)
            *prmError = std::move(error);
        return number;
    };
    QString why;
    const std::unique_ptr<QIODevice> file = prmDevices.open(prmTextFile, QIODevice::ReadOnly, &why);
    if (!file)
        return report(fail(ENOENT, QStringLiteral("%1: %2").arg(prmTextFile, why)));
    // Read to the end: a note cut short by a failing read would go out as
    // if it were whole.
    QByteArray bytes;
    char buffer[16384];
    // A negative result is an error and 0 is the end, so a short block does not stop the reading.
    for (;;) {
        const qint64 read = file->read(buffer, sizeof buffer);
        if (read < 0)
            return report(fail(EIO, QStringLiteral("%1: %2").arg(prmTextFile, file->errorString())));
        if (read == 0)
            break;
        bytes.append(buffer, read);
    }
    // Decoded only when the bytes are complete, since a character of several bytes may be split
    // between two blocks.
    QString text = decodeNote(bytes);
    // The pair has to go first; otherwise "\r\n" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A final break ends the last line and does not begin another. Only one is taken off, so blank
    // lines before it survive.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QString joined;
    // "a\rb\n" becomes "a\r\nb\r\n". An empty file gives no line at all, while a file holding just
    // one break gives one empty line.
    if (!bytes.isEmpty()) {
        for (const QString &line : text.split(QLatin1Char('\n')))
            joined += line + QStringLiteral("\r\n");
    }
    return modCreatePdf::fncTextToPdf(prmPdfFile, joined, prmError);
}

// fncMailViaOutlook ignores the result of both its calls, so a window that is not found does not
// hold up a mail.
qint32 fncSuspendResumeClickYes(bool prmSuspend, WindowSystem &prmWindows)
{
    // The utility takes no requests here: finding its window is all that
    // is asked of this hook.
    Q_UNUSED(prmSuspend)
    QString title = QStringLiteral("notgiven");
    return General::fncFindWindowByTitle(QStringLiteral("clickyes"), title, prmWindows) ? 0 : -99;
}

} // namespace modMail
