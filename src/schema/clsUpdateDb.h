#pragma once

#include "DbConnection.h"
#include "DeferredMessages.h"
#include "Recordset.h"
#include "clsSettings.h"

#include <QString>
#include <QStringList>

#include <memory>

class PromptService;

// Brings a database of any older schema version to the current one, one
// version at a time. The version lives in tblSettings (Build/DbVersion);
// each finished step's version is written before the next step starts, so
// an upgrade that stops resumes where it stopped. A step that fails for a
// real reason (anything but "already there" or "already gone") writes no
// version and ends the loop: the next start runs it again. Programs that
// start together take turns (the file's write lock, the server's schema
// lock); one that cannot get its turn in time stops, and so does the loop.
// On a server the steps below 1.0.8, which are the file database's,
// never run: a server database below 1.0.8 is one whose creation did not
// finish, and the server creation finishes it.
class clsUpdateDb {
public:
    // The upgrade's errors are shown through prmPrompts.
    explicit clsUpdateDb(PromptService &prmPrompts) : lclPrompts(prmPrompts) { }
    clsUpdateDb(const clsUpdateDb &) = delete;
    clsUpdateDb &operator=(const clsUpdateDb &) = delete;

    void setDbConnection(const DbConnection &vNewValue);
    // How long to wait for another program that is upgrading the same
    // database, in seconds; below 0 (the default) each engine's own wait:
    // two minutes for the file's write lock, fifteen for the server's lock.
    void setLockWait(int prmSeconds) { lclLockWait = prmSeconds; }

    // 0 when the database is at the newest version this program knows, or
    // at one it does not know (a newer program's, or a value nobody wrote):
    // then nothing was run. Otherwise the upgrade stopped short (the lock
    // was not had in time, a step failed, its version could not be
    // written): the error was shown ("Error in fncUpdateDb") and its number
    // comes back, with lastError() saying why. The versions finished before
    // stay, and the next run resumes there.
    [[nodiscard]] qint32 fncUpdateDb();

    qint32 fncUp101(QString &prmNewVersion);
    qint32 fncUpTo102(QString &prmNewVersion);
    qint32 fncUpTo103(QString &prmNewVersion);
    qint32 fncUpTo104(QString &prmNewVersion);
    qint32 fncUpTo105(QString &prmNewVersion);
    qint32 fncUpTo106(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo107(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo108(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo109(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo110(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo111(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo112(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo113(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo114(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo115(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo116(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo117(QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncUpTo118(QString &prmNewVersion, bool prmIsArchivonDb);

    // The error that stopped the last step that failed.
    const DbError &lastError() const { return lclError; }

    // The statements the step that starts at fromVersion issues on an
    // engine, in order (the SQL Server ones cannot run here and are read as
    // text).
    static QStringList statementsOf(const QString &fromVersion, DbEngine engine, bool isArchivonDb);

    // One thing a step does; the steps are tables of these.
    struct Action;

private:
    static const QVector<Action> &actionsOf(const QString &fromVersion);

    qint32 runStep(const QString &fromVersion, QString &prmNewVersion, bool prmIsArchivonDb);
    qint32 fncCopyData(const QString &prmTable, const QString &prmFrom, const QString &prmTo);
    bool fncIsArchivonDb();
    qint32 fail(const DbError &error);
    qint32 stopShown();
    qint32 tellUntold(qint32 prmResult);
    qint32 updateSteps();
    bool execute(const QString &sql, bool isArchivonDb);
    bool insertTranslations(const QString &version);
    bool applyGermanPairs();
    bool fillGuids(const QString &table, const QString &column, const QString &where);
    bool addFirstTabs();
    bool beginStep();
    void endStep(bool commit);

    DbConnection lclDbConnection;
    clsSettings lclSettings;
    PromptService &lclPrompts;
    DbError lclError;
    // The errors, shown once the step's unit and the schema lock have
    // ended.
    DeferredMessages lclLater{lclPrompts};
    bool lclInStepTransaction = false;
    int lclLockWait = -1;
    // The step's unit of work on a server: its rows and its version row.
    std::unique_ptr<DbTransaction> lclStepUnit;
};
