/*
 * Proposes, creates and records the folder in which a database keeps its documents. fncProposal
 * supplies a default answer, which the caller passes to fncAskAndRecord; that function repeats its
 * question until a folder is accepted, the person gives up or recording fails. The folder is made
 * with fncMake before its path is saved, so a path in the settings has been a real folder at that
 * moment. Both the proposal and the answer are compared with the store of another database.
 */
#include "DocumentFolder.h"

#include "FileHandling.h"
#include "PromptService.h"
#include "clsSettings.h"
#include "clsTranslate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace DocumentFolder {

namespace {

QString databaseFile(const DbConnection &connection)
{
    // An empty result stands for a database that is no file, and the callers rely on that.
    if (connection.isNull() || connection.engine() != DbEngine::Sqlite || connection.databaseName().isEmpty())
        return {};
    return QFileInfo(connection.databaseName()).absoluteFilePath();
}

QString canonicalOrClean(const QString &path)
{
    // Resolving links makes two names of one folder compare equal. The canonical path is empty for
    // a folder that does not exist yet, so the cleaned absolute path stands in.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// One folder is the other, or lies inside it.
bool overlaps(const QString &one, const QString &other)
{
    const QString a = canonicalOrClean(one);
    const QString b = canonicalOrClean(other);
    const auto inside = [](const QString &inner, const QString &outer) {
        // The added slash keeps /data/Docs2 from counting as inside /data/Docs. The root needs its
        // own case because it would become "//", which no path starts with.
        return outer == QLatin1String("/") || inner.startsWith(outer + QLatin1Char('/'));
    };
    return a == b || inside(a, b) || inside(b, a);
}

} // namespace

QString fncProposal(const DbConnection &prmDbConnection, const QString &prmOtherStore)
{
    const QString file = databaseFile(prmDbConnection);
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    const QString beside = info.absolutePath() + QLatin1Char('/') + kProposedName;
    if (prmOtherStore.trimmed().isEmpty() || !overlaps(beside, prmOtherStore))
        return beside;
    // This name is not compared again here; fncAskAndRecord tests whatever answer is given.
    return beside + QLatin1Char(' ') + info.completeBaseName();
}

DbError fncMake(const QString &prmFolder)
{
    const QFileInfo info(prmFolder);
    if (info.exists())
        return info.isDir() ? DbError() : FileHandling::errnoError(ENOTDIR, prmFolder);
    const QString parent = info.absolutePath();
    // Only missing parents are made here, with the default mode; the folder itself follows
    // separately to get its narrower one.
    if (!QDir().mkpath(parent))
        return FileHandling::errnoError(errno ? errno : EACCES, parent);
    // The mode can only be narrowed by the user's mask, never widened.
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) != 0 && errno != EEXIST)
        return FileHandling::errnoError(errno, prmFolder);
    // A fresh QFileInfo is needed because info may have cached that nothing was there. It also
    // settles the tolerated EEXIST: a folder made meanwhile is accepted, a file or a dangling link
    // is refused.
    return QFileInfo(info.absoluteFilePath()).isDir() ? DbError() : FileHandling::errnoError(ENOTDIR, prmFolder);
}

QString fncAskAndRecord(PromptService &prmPrompts, const clsTranslate *prmTranslate,
                        const DbConnection &prmDbConnection, const QString &prmProposal, const QString &prmOtherStore)
{
    const auto tr = [prmTranslate](const QString &dutch, const QStringList &parameters = {}) {
        return translatedText(prmTranslate, dutch, parameters);
    };
    const QString file = databaseFile(prmDbConnection);
    const QString title = tr(QStringLiteral("Map voor documenten"));
    const QString question = tr(QStringLiteral("In welke map worden de documenten van de database $%$ bewaard?"),
                                {file.isEmpty() ? prmDbConnection.databaseName() : file});
    const auto tell = [&](const QString &text) {
        prmPrompts.msgBox(text, int(prompt::OkOnly) | int(prompt::Exclamation), title);
    };
    QString proposal = prmProposal;
    for (;;) {
        bool accepted = false;
        const QString typed = prmPrompts.inputBox(question, title, proposal, &accepted).trimmed();
        // Cancelling and a blank answer both mean that no folder is wanted.
        if (!accepted || typed.isEmpty())
            return {};
        // With the database at /srv/a/x.db, "Docs" becomes /srv/a/Docs and "../Docs" becomes
        // /srv/Docs. Without a database file a relative answer follows the current folder.
        const QString folder = QDir::isAbsolutePath(typed) || file.isEmpty()
            ? QDir::cleanPath(QFileInfo(typed).absoluteFilePath())
            : QDir::cleanPath(QFileInfo(file).absoluteDir().absoluteFilePath(typed));
        // Tested before fncMake, so a refused folder is not created; the next question shows the
        // earlier proposal again.
        if (!prmOtherStore.trimmed().isEmpty() && overlaps(folder, prmOtherStore)) {
            tell(tr(QStringLiteral("In $%$ staan de documenten van de gedeelde database. Kies een andere map."),
                    {folder}));
            continue;
        }
        if (const DbError made = fncMake(folder); made.isError()) {
            tell(tr(QStringLiteral("De map voor documenten kan niet worden gemaakt: $%$"), {made.description}));
            // Asked again with what was typed, to be mended.
            proposal = typed;
            continue;
        }
        clsSettings settings;
        // The path has to be recorded in the very database the question was about.
        settings.setDbConnection(prmDbConnection);
        if (!settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), folder)) {
            tell(tr(QStringLiteral("De map voor documenten kan niet in de database worden vastgelegd: $%$"),
                    {settings.lastError().text()}));
            // A failed save ends the asking, and the folder already made stays on disk.
            return {};
        }
        return folder;
    }
}

} // namespace DocumentFolder
