// The copy to the local database as the main window runs it at shut-down,
// as a child process of the local-copy tests, so that it can be killed
// part-way as a power cut or a killed program stops it.
//
//   archivon_local_copy_child <shared database> <local file> <settings folder> [--kill-before N]
//
// The shared database's engine comes from ARCHIVON_TEST_ENGINE. Dossiers
// 750 and 751 are marked, then copied. With --kill-before the program
// kills itself just before it runs statement N on any database, without
// any clean-up.

#include "Cabinets.h"
#include "CopyOffice.h"
#include "DossierHub.h"
#include "MainState.h"
#include "Recordset.h"
#include "ScriptedPrompts.h"
#include "UserSettingsStore.h"
#include "clsUserAuth.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

qint64 statements = 0;
qint64 killBefore = 0;
QString killAt;

void beforeStatement(const QString &sql)
{
    ++statements;
    if (statements == killBefore || (!killAt.isEmpty() && sql == killAt))
        ::kill(::getpid(), SIGKILL);
}

// The copy window without its face: the run, tick after tick.
class Runner final : public CopyToLocalWindow {
public:
    explicit Runner(const QString &localPath)
        : m_run([this]() -> DossierWindow * { return new copyoffice::ExportWindow(&m_log); })
    {
        m_run.setLocalOpener(copyoffice::localFile(localPath));
    }
    void setContext(const AppContext &context) override { m_run.setContext(context); }
    void setDossiersToCopy(const QList<clsDossierToCopy> &list) override { m_run.setDossiersToCopy(list); }
    void setDbName(const QString &name) override { m_run.setDbName(name); }
    qint32 fncCopyDossiers() override { return m_run.fncCopyDossiers(); }
    void showModal() override
    {
        while (m_run.tmrProcess_Timer()) {
        }
        for (const QString &line : m_run.failures())
            std::fprintf(stderr, "%s\n", qPrintable(line));
    }
    bool copiedAll() const override { return m_run.end() == LocalCopyRun::End::Done; }

private:
    QStringList m_log;
    LocalCopyRun m_run;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s <shared> <local> <settings> [--kill-before N | --kill-at STATEMENT]\n", argv[0]);
        return 2;
    }
    for (int i = 4; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--kill-before") && i + 1 < args.size())
            killBefore = args.at(++i).toLongLong();
        else if (args.at(i) == QLatin1String("--kill-at") && i + 1 < args.size())
            killAt = args.at(++i);
    }
    IniUserSettingsStore store(args.at(3));
    UserSettingsStore::setInstance(&store);
    QString why;
    MainState state;
    state.glbConnection = TestDatabase::openByName(args.at(1), &why);
    if (state.glbConnection.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 3;
    }
    ScriptedPrompts prompts;
    Cabinets cabinets;
    DossierHub::Seams seams;
    const QString localPath = args.at(2);
    seams.copyToLocal = [localPath] { return std::make_unique<Runner>(localPath); };
    DossierHub hub(state, cabinets, prompts, seams);
    hub.glbSearchForm_MarkForCopy(QStringLiteral("750"), QStringLiteral("KLANT"));
    hub.glbSearchForm_MarkForCopy(QStringLiteral("751"), QStringLiteral("KLANT"));

    setStatementHook(beforeStatement);
    hub.fncCopyDossiersToLocal();
    std::printf("RESULT\t%s\n", hub.glbDossiersToCopy().isEmpty() ? "done" : "kept");
    std::printf("STATEMENTS\t%lld\n", statements);
    UserSettingsStore::setInstance(nullptr);
    return 0;
}
