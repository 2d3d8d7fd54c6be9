#include "ImportRun.h"

#include "PromptService.h"
#include "clsTranslate.h"

#include <QDebug>
#include <QTimer>

ImportRun::~ImportRun() = default;

QString ImportRun::text(const QString &dutch, const QStringList &parameters) const
{
    return translatedText(m_translate, dutch, parameters);
}

QString ImportRun::fncFilesNotice(const QString &prmSourceStore) const
{
    return prmSourceStore.isEmpty()
        ? text(QStringLiteral("Alleen de gegevens worden geïmporteerd; de bestanden van de documenten blijven in de "
                              "documentenmap van de gekozen database."))
        : text(QStringLiteral("Alleen de gegevens worden geïmporteerd; de bestanden van de documenten blijven in de "
                              "documentenmap van de gekozen database: $%$"),
               {prmSourceStore});
}

QString ImportRun::fncInterruptedNotice(const QString &prmSource, const clsTranslate *prmTranslate)
{
    if (prmSource.isEmpty())
        return {};
    return translatedText(prmTranslate,
                          QStringLiteral("Een eerdere import uit $%$ is onderbroken; deze database is onvolledig "
                                         "totdat de import opnieuw is uitgevoerd. Importeer dezelfde database opnieuw "
                                         "en kies Ja bij de vraag om al aanwezige records over te slaan: dan wordt de "
                                         "import precies afgemaakt."),
                          {prmSource});
}

QString ImportRun::fncInterruptedNotice(const QString &prmSource) const
{
    return fncInterruptedNotice(prmSource, m_translate);
}

QString ImportRun::named(const QStringList &prmRows, qint64 prmCount)
{
    // A row's name may hold a comma (the values of a key of several
    // columns).
    QString list = prmRows.join(QStringLiteral("; "));
    if (prmCount > prmRows.size())
        list += QStringLiteral("; …");
    return list;
}

void ImportRun::tmrStartImport_Timer(const DbConnection &prmFrom, const DbConnection &prmTo)
{
    // One import per window, whatever the timer does meanwhile.
    if (m_started)
        return;
    m_started = true;
    // The question already holds the commands of other starts: the job
    // runs from here on.
    m_job = std::make_unique<ModalJob>(m_jobs);
    m_import = std::make_unique<DatabaseImport>(prmFrom, prmTo);
    m_import->setProgress([this](const DatabaseImport::Progress &progress) { told(progress); });
    // The source is checked and its keys matched with the target's before
    // anything is written: a refusal leaves the target as it was. All of
    // it, up to the last table copied, reads one state of the source; the
    // source is let go of while the person is asked, and held again after
    // (DatabaseImport::fncHoldAgain).
    DatabaseImport::Refusal refusal;
    if (const DbError held = m_import->fncHoldSource(); held.isError()) {
        qWarning().noquote() << "The database to import could not be read as one state:" << held.text();
        refusal = {QStringLiteral("De gekozen database kan niet worden gelezen."), {}};
    }
    if (!refusal.isRefused())
        refusal = m_import->fncCheckSource();
    if (!refusal.isRefused())
        refusal = m_import->fncPlanKeys();
    if (refusal.isRefused()) {
        refuse(refusal);
        return;
    }
    m_import->fncReleaseSource();
    // The rows come over, the document files do not: said before the
    // start and again at the end.
    m_filesNotice = fncFilesNotice(m_import->fncSourceDocumentPath());
    m_label = m_filesNotice;
    Q_EMIT changed();
    QString interrupted = fncInterruptedNotice(DatabaseImport::fncInterruptedImport(prmTo));
    if (!interrupted.isEmpty())
        interrupted.prepend(QStringLiteral("\n\n"));
    const int answer = m_prompts.msgBox(
        text(QStringLiteral("Wilt u controleren op het al aanwezig zijn van records en deze dan overslaan?"))
            + QStringLiteral("\n\n") + m_filesNotice + interrupted,
        int(prompt::YesNoCancel) | int(prompt::Question), text(QStringLiteral("Bevestigen starten import")));
    if (answer != prompt::Yes && answer != prompt::No) {
        end();
        return;
    }
    refusal = m_import->fncHoldAgain();
    if (refusal.isRefused()) {
        refuse(refusal);
        return;
    }
    fncStartImport(answer == prompt::Yes);
}

void ImportRun::refuse(const DatabaseImport::Refusal &prmRefusal)
{
    // The source is let go of before the person is told.
    m_import.reset();
    m_label = text(prmRefusal.text, prmRefusal.parameters);
    m_canClose = true;
    Q_EMIT changed();
    m_prompts.msgBox(m_label, int(prompt::OkOnly) | int(prompt::Exclamation), text(QStringLiteral("Importeren")));
    end();
}

void ImportRun::fncStartImport(bool prmCheck)
{
    if (!m_import || m_running)
        return;
    m_running = true;
    m_check = prmCheck;
    m_nextTable = 0;
    m_lines.clear();
    if (m_prepare)
        m_prepare(*m_import);
    if (prmCheck) {
        if (const DbError indexes = m_import->fncEnsureProbeIndexes(); indexes.isError())
            m_lines << text(QStringLiteral("Het zoeken naar aanwezige records verloopt traag: $%$"), {indexes.text()});
    }
    // Without its mark a stopped run would go unnoticed: said, and on.
    if (const DbError marked = m_import->fncMarkRunning(); marked.isError())
        m_lines << text(QStringLiteral("Een onderbroken import kan niet worden herkend: $%$"), {marked.text()});
    QTimer::singleShot(0, this, &ImportRun::copyNextTable);
}

void ImportRun::told(const DatabaseImport::Progress &progress)
{
    m_maximum = progress.total;
    m_value = progress.done;
    if (progress.planning)
        m_label = text(QStringLiteral("Bezig met vergelijken van tabel '$%$'."), {progress.table});
    else if (progress.done == 0)
        m_label = text(QStringLiteral("Bezig met importeren van tabel '$%$'."), {progress.table});
    else
        m_label = text(QStringLiteral("Bezig met importeren van tabel '$%$'. ($%$ van $%$)"),
                       {progress.table, QString::number(progress.done), QString::number(progress.total)});
    Q_EMIT changed();
}

void ImportRun::copyNextTable()
{
    if (!m_running || !m_import)
        return;
    const QList<DatabaseImport::Table> &tables = DatabaseImport::tables();
    if (m_nextTable >= tables.size()) {
        finish();
        return;
    }
    const DatabaseImport::Table &table = tables.at(m_nextTable++);
    m_results << fncCopyTable(table.name, table.keys, m_check);
    // The event loop runs between two tables: the window is drawn and
    // answers, and nothing of the import is open meanwhile.
    QTimer::singleShot(0, this, &ImportRun::copyNextTable);
}

void ImportRun::finish()
{
    (void)m_import->fncMarkFinished(); // a mark left says too much, never too little
    if (!m_filesNotice.isEmpty())
        m_lines << m_filesNotice;
    m_label = text(QStringLiteral("Importeren gereed."));
    m_running = false;
    end();
}

void ImportRun::end()
{
    m_import.reset();
    m_canClose = true;
    Q_EMIT changed();
    // The commands that waited run once the window has shown the end.
    m_job.reset();
    Q_EMIT ended();
}

DatabaseImport::TableResult ImportRun::fncCopyTable(const QString &prmTable, const QString &prmKeys, bool prmCheck)
{
    DatabaseImport::TableResult result;
    result.table = prmTable;
    if (!m_import)
        return result;
    // A table of the system keeps its stable id: the target's counter is
    // raised past the imported ones.
    DatabaseImport::Table table{prmTable, prmKeys, QString()};
    for (const DatabaseImport::Table &known : DatabaseImport::tables()) {
        if (known.name.compare(prmTable, Qt::CaseInsensitive) == 0)
            table.stableId = known.stableId;
    }
    result = m_import->fncCopyTable(table, prmCheck ? DatabaseImport::Mode::Merge : DatabaseImport::Mode::Insert);
    m_lines << text(QStringLiteral("$%$, $%$ gekopieerd, $%$ al aanwezig."),
                    {prmTable, QString::number(result.inserted), QString::number(result.present)});
    // The rows refused are named, each with its reason.
    if (result.refused > 0) {
        QStringList rows;
        for (const DatabaseImport::TableResult::RefusedRow &row : std::as_const(result.refusedRows))
            rows << row.name + QStringLiteral(" (") + text(row.reason.text, row.reason.parameters) + QLatin1Char(')');
        m_lines << text(QStringLiteral("$%$: $%$ rijen geweigerd: $%$"),
                        {prmTable, QString::number(result.refused), named(rows, result.refused)});
    }
    // Each kind of row that did not come over as it was is named with its
    // count: the settings of the source office itself, rows whose record is
    // not taken over, merged dossiers, values the target keeps, new numbers, numbers taken.
    const auto nameRows = [&](qint64 count, const QString &key, const QStringList &ids) {
        if (count > 0)
            m_lines << text(key, {prmTable, QString::number(count), named(ids, count)});
    };
    nameRows(result.skipped,
             QStringLiteral("$%$: $%$ instellingen niet overgenomen, omdat zij bij de gekozen database zelf "
                            "horen: $%$"),
             result.skippedIds);
    nameRows(result.dependants,
             QStringLiteral("$%$: $%$ rijen geweigerd, omdat het record waar zij bij horen niet wordt "
                            "overgenomen: $%$"),
             result.dependantIds);
    nameRows(result.merged,
             QStringLiteral("$%$: $%$ dossiers samengevoegd met het dossier van hetzelfde type en nummer in "
                            "deze database: $%$"),
             result.mergedIds);
    nameRows(result.valuesKept,
             QStringLiteral("$%$: $%$ waarden niet overgenomen, omdat het samengevoegde dossier hier een andere "
                            "waarde heeft (tussen haakjes): $%$"),
             result.valuesKeptIds);
    nameRows(result.renumbered,
             QStringLiteral("$%$: $%$ rijen kregen een nieuw nummer, omdat hun nummer hier al bij een ander "
                            "record hoort: $%$"),
             result.renumberedIds);
    nameRows(result.clashed,
             QStringLiteral("$%$: $%$ rijen niet gekopieerd, omdat hun nummer hier al bij een ander record "
                            "hoort: $%$"),
             result.clashedIds);
    if (result.failure.isError())
        m_lines << text(QStringLiteral("$%$ is niet (geheel) gekopieerd: $%$"), {prmTable, result.failure.description});
    Q_EMIT changed();
    return result;
}
