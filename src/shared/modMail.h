#pragma once

#include "DbError.h"
#include "FileDevices.h"
#include "MailClient.h"
#include "WindowSystem.h"

#include <QString>
#include <QStringList>

class PromptService;

// Mail from the program: stored documents go out as attachments of a new
// message in the user's mail program, which the user checks and sends.
namespace modMail {

// Results of fncMailViaOutlook besides 0 (the message was shown) and 1
// (the sent copy was saved).
constexpr qint32 MailNotOutlook = -1;
constexpr qint32 MailFailed = -2;

// The attachments of one mail, placed under their display names in a
// folder of their own in the temporary folder. Only what the staging made
// there is ever removed: the documents handed in stay where they are,
// except temporary files of the program, which are moved in rather than
// copied. Unless kept, everything is removed again when the staging ends,
// so that a mail that fails half-way leaves nothing behind.
class MailStaging {
public:
    // How a document goes in.
    enum class Form {
        // As it is stored (a note, named "…nnt", as a PDF of its text).
        AsIs,
        // A scan (a TIFF file) as a PDF of its pages.
        ScanAsPdf,
        // A text file as a PDF of its lines.
        TextAsPdf,
    };

    // Notes are read through prmDevices.
    explicit MailStaging(FileDevices &prmDevices = FileDevices::system()) : m_devices(prmDevices) {}
    ~MailStaging();
    MailStaging(const MailStaging &) = delete;
    MailStaging &operator=(const MailStaging &) = delete;

    // Makes the folder: no error, or its number with the cause.
    [[nodiscard]] DbError open();
    const QString &folder() const { return m_folder; }

    // Places prmFile under prmName, made safe for a file name ("-" and ":"
    // become blanks); a name that cannot be one gives way to the file's own
    // name, and a name already taken in this mail (in any case, as the
    // recipient's system may not tell them apart) gets " (2)", " (3)" ...
    // before its extension. A note (a name ending in "nnt") goes in as a
    // PDF of its text under the name ending in "pdf". With a form other than
    // AsIs the file goes in as the PDF that form makes of it. No error, or
    // its number with the cause; a document that cannot be made into the
    // PDF asked for is such an error, never left out in silence.
    [[nodiscard]] DbError add(const QString &prmFile, const QString &prmName, Form prmForm = Form::AsIs);

    // The placed files, in the order added.
    const QStringList &files() const { return m_files; }

    // Leaves the files for the mail program, which reads them while the
    // user keeps the message open; they go when the temporary folder does.
    void keep() { m_keep = true; }
    // Removes the placed files and the folder now.
    void discard();

private:
    QString targetFor(const QString &name, const QString &file, bool *note) const;

    FileDevices &m_devices;
    QString m_folder;
    QStringList m_files;
    QStringList m_takenNames; // lower case
    bool m_keep = false;
};

// Places the documents (prmFiles with their display names prmNames, taken
// pairwise) and hands prmMessage with them to the mail program. No error,
// or its number with the cause; on an error nothing staged is left. Notes
// are read through prmDevices.
[[nodiscard]] DbError composeMail(MailClient &prmClient, MailMessage prmMessage, const QStringList &prmFiles,
                                  const QStringList &prmNames, FileDevices &prmDevices = FileDevices::system());
// The same with the attachments placed already: on success they are left
// for the mail program.
[[nodiscard]] DbError composeMail(MailClient &prmClient, MailMessage prmMessage, MailStaging &prmStaging);

// Mails prmCount documents when the desktop's mail program is the one the
// program knows as Outlook: MailNotOutlook for any other program (nothing
// is done), 0 when the message was shown, MailFailed after a failure was
// shown through prmPrompts. The desktop's mail program hands no sent copy
// back, so the result is never 1 and prmSavedMessage stays as it was.
[[nodiscard]] qint32 fncMailViaOutlook(PromptService &prmPrompts, QString &prmSavedMessage,
                                       const QString &prmRecipient, const QString &prmSubject,
                                       const QString &prmBody, qint32 prmCount, const QStringList &prmFiles,
                                       const QStringList &prmNames, MailClient &prmClient = MailClient::instance());
// The same with the attachments placed already.
[[nodiscard]] qint32 fncMailViaOutlook(PromptService &prmPrompts, QString &prmSavedMessage,
                                       const QString &prmRecipient, const QString &prmSubject,
                                       const QString &prmBody, MailStaging &prmStaging,
                                       MailClient &prmClient = MailClient::instance());

// Writes the lines of the note prmTextFile (read through prmDevices) as the
// PDF file prmPdfFile, replacing an existing one. 0, or an error number,
// which *prmError repeats with its cause when one is given; a note that
// cannot be read whole makes no PDF.
[[nodiscard]] qint32 fncTextFileToPdf(const QString &prmTextFile, const QString &prmPdfFile,
                                      DbError *prmError = nullptr, FileDevices &prmDevices = FileDevices::system());

// Looks for the window of the utility that confirms the mail program's
// security questions: 0 when it is there, -99 when not. Lets pending
// events run once.
[[nodiscard]] qint32 fncSuspendResumeClickYes(bool prmSuspend, WindowSystem &prmWindows = WindowSystem::instance());

} // namespace modMail
