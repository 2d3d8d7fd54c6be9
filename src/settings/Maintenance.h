#pragma once

#include "AppContext.h"
#include "DbConnection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ProcessRunner;
class PromptService;
class clsTranslate;

// The page "Onderhoud" of the settings window without its widgets: the SQL
// console, the copy of its result lines, the database's folder, the export
// of every dossier type as a text file and the import of another
// database. Every action takes effect at once.
class Maintenance {
public:
    explicit Maintenance(PromptService &prompts) : m_prompts(prompts) { }

    // The database and the translator of the messages; the page asks no
    // rights of the context (setAllowEdit says what it may do).
    void setContext(const AppContext &prmContext)
    {
        m_connection = prmContext.connection;
        m_translate = prmContext.translate;
    }
    // The right to change the program's settings ("EditSettings"), which
    // every tool of the page needs.
    void setAllowEdit(bool prmAllow) { m_allowEdit = prmAllow; }
    bool AllowEdit() const { return m_allowEdit; }
    // The program works on the local database.
    void setWorkLocal(bool prmWorkLocal) { m_workLocal = prmWorkLocal; }
    // Shows the import window on an open source and the window's own
    // database; the window sets it.
    void setShowImport(std::function<void(const DbConnection &, const DbConnection &)> prmShow)
    {
        m_showImport = std::move(prmShow);
    }

    // The page load: the caption of lblDb.
    QString fncLoad() const;

    // Puts into lstResult one line for every key that two or more dossiers
    // of a type hold, for the administrator to merge them; lstResult stays
    // as it was when there is none. Changes no dossier.
    void fncListDoubleKeys();

    // The console. Runs the statement and gives the lines of lstResult (also
    // kept in lstResult()); a statement other than a select is run only
    // after the person agreed. The clock is asked for the start and end
    // times.
    void cmdExecute_Click(const QString &prmQuery);
    void cmdClear_Click() { m_result.clear(); }
    const QStringList &lstResult() const { return m_result; }
    // The text mnuCopy puts on the clipboard: the lines selected (indexes
    // into lstResult), each ending in a line break.
    QString mnuCopy_Click(const QList<int> &prmSelected) const;

    // The folder that holds the database file; empty for a database on a
    // server.
    QString fncDatabaseFolder() const;
    // Opens it in the file manager: 1 when handed on, 0 when not (told).
    [[nodiscard]] qint32 cmdOpenDb_Click(ProcessRunner &prmRunner);

    // Asks a folder and writes one file per dossier type into it.
    void cmdExport_Click(quintptr prmOwner = 0);
    // One dossier type's export into a file; 0, or an error number (the
    // error in prmError).
    [[nodiscard]] qint32 fncExportType(const QString &prmFile, qint32 prmTypeId, DbError &prmError) const;
    // The name of a type's export file: the date, the user and the type's
    // description, made safe for a file name.
    static QString fncExportFileName(const QString &prmFolder, const QDate &prmDate, const QString &prmUser,
                                     const QString &prmDescription);
    // Text as the single-byte code page of the export files (Windows-1252);
    // a character it lacks becomes "?".
    static QByteArray fncToWindows1252(const QString &prmText);

    // Asks for a database to import, opens it and shows the import window.
    void cmdImport_Click(quintptr prmOwner = 0);

    // For the tests: the date and the user the export names its files by.
    void setToday(const QDate &prmToday) { m_today = prmToday; }

private:
    QString text(const QString &dutch, const QStringList &parameters = {}) const;
    bool refused() const;

    PromptService &m_prompts;
    DbConnection m_connection;
    const clsTranslate *m_translate = nullptr;
    bool m_allowEdit = true;
    bool m_workLocal = false;
    std::function<void(const DbConnection &, const DbConnection &)> m_showImport;
    QStringList m_result;
    QDate m_today;
};
