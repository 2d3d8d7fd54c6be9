#include "CabinetOffice.h"
#include "General.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "WorkLoad.h"
#include "clsCheckListType.h"
#include "modData.h"
#include "modWorkLoadIndexes.h"
#include "frmWorkLoad.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The workload on a small office: which dossier tabs it lists, its
// columns, the sort its captions record, the type chooser, the request to
// open a dossier, and what a failing query shows.
class tst_WorkLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsEachUnfinishedTabOnce();
    void captionsHideEmptyLabels();
    void sortCycle();
    void typeChooser();
    void noTypesListsNothing();
    void doubleClickAsksForTheDossier();
    void aFailingQueryIsAnError();
    void aRefusedSortKeepsRowsAndCaptions();
    void rowsFollowTheCheckLists_data();
    void rowsFollowTheCheckLists();
    void savingAChecklistUpdatesTheRows();
    void anotherRunGoesOnFromTheNewTabs();
    void aRefreshFollowsWhatChangedMeanwhile();
    void firstPageThenTheRest();
    void firstPageIsTheHeadOfTheWhole_data();
    void firstPageIsTheHeadOfTheWhole();

private:
    // A dossier of the type with its labels and values; its RefId.
    void addDossier(qint32 refId, qint32 typeId, const QStringList &labels, const QStringList &values);
    // A tab of the dossier with checklist rows (needed, present).
    void addTab(qint32 refTabId, qint32 refId, const QString &description,
                const QList<QPair<int, int>> &checklist);
    // The checklist of a key, its items (text, number needed) in order.
    void addCheckList(const QString &key, const QList<QPair<QString, int>> &items);
    std::unique_ptr<WorkLoad> workLoadFor(const QString &type);
    // The checklist rows of a tab as "text:needed:present", in text order.
    QStringList rowsOf(qint32 refTabId) const;
    // The listed RefIds in the grid's order.
    QStringList listed(const WorkLoad &load) const;
    // Runs one statement of many value rows, prmRows at a time.
    void insertRows(const QString &prmInsert, const QStringList &prmRows);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    qint32 m_klant = 0;
    qint32 m_zaak = 0;
};

void tst_WorkLoad::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{"Klant", "Klanten", "", "", "", ""},
                                                          {"Zaak", "Zaken", "", "", "", ""}},
                                     &why),
             qPrintable(why));
    m_klant = scalar(m_db->connection(), QStringLiteral("select TypeId from tblDossierTypes where DossierType = 'Klant'")).toInt();
    m_zaak = scalar(m_db->connection(), QStringLiteral("select TypeId from tblDossierTypes where DossierType = 'Zaak'")).toInt();
    QVERIFY(m_klant > 0 && m_zaak > 0);

    // The checklists the tabs' rows follow: each tab's tab type is its
    // description.
    addCheckList(QStringLiteral("Klant^Aanvraag"), {{"Stuk 1", 1}, {"Stuk 2", 2}, {"Stuk 3", 1}});
    addCheckList(QStringLiteral("Klant^Post"), {{"Stuk 1", 1}, {"Stuk 2", 0}});
    addCheckList(QStringLiteral("Klant^Contract"), {{"Stuk 1", 3}});
    addCheckList(QStringLiteral("Zaak^Stukken"), {{"Stuk 1", 1}});

    const QStringList labels{QStringLiteral("Naam"), QStringLiteral("Plaats"), QStringLiteral("Nummer"),
                             QStringLiteral("Soort")};
    // Jansen: one tab missing three documents, one complete.
    addDossier(101, m_klant, labels, {"Jansen", "Utrecht", "3", "B"});
    addTab(1001, 101, QStringLiteral("Aanvraag"), {{1, 0}, {2, 1}, {1, 0}});
    addTab(1002, 101, QStringLiteral("Post"), {{1, 1}, {0, 2}});
    // Bakker: two unfinished tabs.
    addDossier(102, m_klant, labels, {"Bakker", "Zwolle", "1", "A"});
    addTab(1003, 102, QStringLiteral("Aanvraag"), {{1, 0}});
    addTab(1004, 102, QStringLiteral("Contract"), {{3, 2}});
    // Claassen was deleted: its type is negated.
    addDossier(103, -m_klant, labels, {"Claassen", "Amersfoort", "2", "C"});
    addTab(1005, 103, QStringLiteral("Aanvraag"), {{1, 0}});
    // A dossier of the other type.
    addDossier(201, m_zaak, labels, {"Zaak 1", "", "", ""});
    addTab(2001, 201, QStringLiteral("Stukken"), {{1, 0}});
}

void tst_WorkLoad::cleanup()
{
    UserSettingsStore::setInstance(nullptr);
    m_db.reset();
}

void tst_WorkLoad::addDossier(qint32 refId, qint32 typeId, const QStringList &labels, const QStringList &values)
{
    const DbError error = dbExecute(
        m_db->connection(),
        QStringLiteral("insert into tblDossierReference (RefId, DossierId, DossierType, Field1, Field2, Field3, Field4, "
                       "Value1, Value2, Value3, Value4) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {refId, refId, typeId, labels.value(0), labels.value(1), labels.value(2), labels.value(3), values.value(0),
         values.value(1), values.value(2), values.value(3)});
    QVERIFY2(!error.isError(), qPrintable(error.text()));
}

void tst_WorkLoad::addTab(qint32 refTabId, qint32 refId, const QString &description,
                          const QList<QPair<int, int>> &checklist)
{
    DbError error = dbExecute(m_db->connection(),
                              QStringLiteral("insert into tblDossierRefTabs (RefTabId, DossierReferenceId, "
                                             "TabDescription, TabType) values (?, ?, ?, ?)"),
                              {refTabId, refId, description, description});
    QVERIFY2(!error.isError(), qPrintable(error.text()));
    int order = 0;
    for (const auto &[needed, present] : checklist) {
        error = dbExecute(m_db->connection(),
                          QStringLiteral("insert into tblCheckListRefFields (TabRefId, intOrder, FieldDescription, "
                                         "IsNeeded, IsPresent) values (?, ?, ?, ?, ?)"),
                          {refTabId, ++order, QStringLiteral("Stuk %1").arg(order), needed, present});
        QVERIFY2(!error.isError(), qPrintable(error.text()));
    }
}

void tst_WorkLoad::addCheckList(const QString &key, const QList<QPair<QString, int>> &items)
{
    int order = 0;
    for (const auto &[description, needed] : items) {
        const DbError error = dbExecute(m_db->connection(),
                                        QStringLiteral("insert into tblCheckListFields (TabType, intOrder, "
                                                       "FieldDescription, NumberToRecieve) values (?, ?, ?, ?)"),
                                        {key, ++order, description, needed});
        QVERIFY2(!error.isError(), qPrintable(error.text()));
    }
}

std::unique_ptr<WorkLoad> tst_WorkLoad::workLoadFor(const QString &type)
{
    auto load = std::make_unique<WorkLoad>();
    load->setContext({.connection = m_db->connection()});
    load->glbRegAppl = QStringLiteral("ArchivonDesk");
    load->glbRegSection = QStringLiteral("Settings");
    load->ClearTypes();
    load->RedimTypes(2);
    // Room for both was made: neither is refused.
    (void)load->AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), m_klant);
    (void)load->AddTypes(QStringLiteral("Zaak"), QStringLiteral("Zaken"), m_zaak);
    load->FillForm();
    if (type == QLatin1String("Zaak"))
        load->fncChooseType(1);
    return load;
}

QStringList tst_WorkLoad::listed(const WorkLoad &load) const
{
    QStringList ids;
    const QAbstractItemModel *model = load.model();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, WorkLoad::ColRefId).data().toString() + QLatin1Char('/')
                   + model->index(row, WorkLoad::ColTab).data().toString();
    return ids;
}

void tst_WorkLoad::listsEachUnfinishedTabOnce()
{
    const std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Klant"));
    QVERIFY(load->listsRows());
    // Jansen's tab with three missing rows once, his complete tab not,
    // both of Bakker's, the deleted Claassen and the other type never.
    QStringList ids = listed(*load);
    ids.sort();
    QCOMPARE(ids, (QStringList{"101/Aanvraag", "102/Aanvraag", "102/Contract"}));
    QCOMPARE(load->fncUnfinishedDossiersPresent(), 3);

    const std::unique_ptr<WorkLoad> zaak = workLoadFor(QStringLiteral("Zaak"));
    QCOMPARE(listed(*zaak), QStringList{"201/Stukken"});
}

void tst_WorkLoad::captionsHideEmptyLabels()
{
    // Zaak's dossier has Naam and Plaats labels; Nummer's label missing
    // (null) and Soort's the text "empty" hide theirs.
    QVERIFY(!dbExecute(m_db->connection(),
                       QStringLiteral("update tblDossierReference set Field3 = null, Field4 = 'empty' where RefId = 201"))
                 .isError());
    const std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Zaak"));
    QVERIFY(load->listsRows());
    QCOMPARE(load->columnCaption(WorkLoad::ColValue1), QStringLiteral("Naam (oplopend)"));
    QCOMPARE(load->columnCaption(WorkLoad::ColValue2), QStringLiteral("Plaats"));
    QVERIFY(load->isColumnHidden(WorkLoad::ColRefId));
    QVERIFY(!load->isColumnHidden(WorkLoad::ColValue2));
    QVERIFY(load->isColumnHidden(WorkLoad::ColValue3));
    QVERIFY(load->isColumnHidden(WorkLoad::ColValue4));
    QVERIFY(!load->isColumnHidden(WorkLoad::ColTab));
    QVERIFY(load->isColumnHidden(WorkLoad::ColType));
    // Each shown column a fifth of the grid less 130, hidden ones or not.
    QCOMPARE(WorkLoad::fncColumnWidth(10215), (10215 - 130) / 5);
}

void tst_WorkLoad::sortCycle()
{
    const std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Klant"));
    // Column 1 starts ascending: Bakker before Jansen.
    QCOMPARE(load->columnCaption(1), QStringLiteral("Naam (oplopend)"));
    QCOMPARE(listed(*load).first().left(3), QStringLiteral("102"));

    QVERIFY(!load->fncSortColumn(2).isError());
    QCOMPARE(load->columnCaption(1), QStringLiteral("Naam"));
    QCOMPARE(load->columnCaption(2), QStringLiteral("Plaats (oplopend)"));
    QCOMPARE(listed(*load).first().left(3), QStringLiteral("101")); // Utrecht before Zwolle

    QVERIFY(!load->fncSortColumn(2).isError());
    QCOMPARE(load->columnCaption(2), QStringLiteral("Plaats (aflopend)"));
    QCOMPARE(listed(*load).first().left(3), QStringLiteral("102"));
    QCOMPARE(load->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Plaats (aflopend)"));

    QVERIFY(!load->fncSortColumn(2).isError());
    QCOMPARE(load->columnCaption(2), QStringLiteral("Plaats (oplopend)"));

    QVERIFY(!load->fncSortColumn(WorkLoad::ColTab).isError());
    QCOMPARE(load->columnCaption(WorkLoad::ColTab), QStringLiteral("Tab (oplopend)"));
    QCOMPARE(load->columnCaption(2), QStringLiteral("Plaats"));
    QCOMPARE(listed(*load).last(), QStringLiteral("102/Contract"));
    int marked = 0;
    for (int column = 0; column < WorkLoad::ColumnCount; ++column)
        marked += load->columnCaption(column).contains(QLatin1String("pend)")) ? 1 : 0;
    QCOMPARE(marked, 1);

    // A refresh sorts by the first value column again.
    QCOMPARE(load->fncRefresh(), 0);
    QCOMPARE(load->columnCaption(1), QStringLiteral("Naam (oplopend)"));
    QCOMPARE(load->columnCaption(WorkLoad::ColTab), QStringLiteral("Tab"));
}

void tst_WorkLoad::typeChooser()
{
    std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Zaak"));
    QCOMPARE(load->chooser(), (QStringList{"Klanten", "Zaken"}));
    QCOMPARE(load->chosen(), 1);
    QCOMPARE(load->currentTypeId(), m_zaak);

    // The next workload command offers the type chosen last.
    load->ClearTypes();
    load->RedimTypes(2);
    QCOMPARE(load->AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), m_klant), 0);
    QCOMPARE(load->AddTypes(QStringLiteral("Zaak"), QStringLiteral("Zaken"), m_zaak), 0);
    load->FillForm();
    QCOMPARE(load->chosen(), 1);
    QCOMPARE(listed(*load), QStringList{"201/Stukken"});

    // A type chosen last that is no longer handed over gives way to the
    // first.
    load->ClearTypes();
    load->RedimTypes(1);
    QCOMPARE(load->AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), m_klant), 0);
    load->FillForm();
    QCOMPARE(load->chosen(), 0);
    QCOMPARE(load->currentType(), QStringLiteral("Klant"));
    QCOMPARE(listed(*load).size(), 3);
}

void tst_WorkLoad::noTypesListsNothing()
{
    ScriptedPrompts prompts;
    frmWorkLoad window(prompts);
    window.setContext({.connection = m_db->connection()});
    window.Logic().ClearTypes();
    window.Logic().RedimTypes(0);
    window.FillForm();
    QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("cmbTypes"))->count(), 0);
    // Nothing to list is told apart from a failure, and said in the window.
    QCOMPARE(window.Logic().fncFillGrid().number, WorkLoad::NotFound);
    QVERIFY(!window.findChild<QLabel *>(QStringLiteral("lblNotFound"))->isHidden());
    QVERIFY(window.findChild<QTableView *>(QStringLiteral("grdDossiers"))->isHidden());
    QVERIFY(prompts.shown().isEmpty());
}

void tst_WorkLoad::doubleClickAsksForTheDossier()
{
    ScriptedPrompts prompts;
    frmWorkLoad window(prompts);
    window.setContext({.connection = m_db->connection()});
    window.Logic().RedimTypes(1);
    QCOMPARE(window.Logic().AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), m_klant), 0);
    window.FillForm();
    QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("cmbTypes"))->count(), 1);
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("lblNotFound"))->isHidden());
    QSignalSpy asked(&window.Logic(), &WorkLoad::EvOpenDossier);
    // No current row: nothing.
    window.Logic().fncOpenDossier(-1);
    QCOMPARE(asked.count(), 0);
    // The last row after sorting on the tab: Bakker's Contract. The type
    // comes as its code, not its number.
    window.findChild<QTableView *>(QStringLiteral("grdDossiers"))->horizontalHeader()->sectionClicked(WorkLoad::ColTab);
    Q_EMIT window.findChild<QTableView *>(QStringLiteral("grdDossiers"))
        ->doubleClicked(window.findChild<QTableView *>(QStringLiteral("grdDossiers"))->model()->index(2, 1));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first(), (QVariantList{"102", "Klant", "Contract"}));
}

void tst_WorkLoad::aFailingQueryIsAnError()
{
    ScriptedPrompts prompts;
    frmWorkLoad window(prompts);
    window.setContext({.connection = m_db->connection()});
    window.Logic().RedimTypes(1);
    QCOMPARE(window.Logic().AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), m_klant), 0);
    window.FillForm();
    QCOMPARE(window.Logic().fncUnfinishedDossiersPresent(), 3);
    // The checklists cannot be read: that is said, and not that there is
    // no work.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("drop table tblCheckListRefFields")).isError());
    // A header click that cannot sort says so; the rows stay listed.
    auto *grid = window.findChild<QTableView *>(QStringLiteral("grdDossiers"));
    Q_EMIT grid->horizontalHeader()->sectionClicked(WorkLoad::ColValue2);
    QCOMPARE(prompts.shown().size(), 1);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
    QVERIFY(!prompts.shown().first().text.contains(QLatin1String("fncSortColumn")));
    QCOMPARE(grid->model()->headerData(WorkLoad::ColValue2, Qt::Horizontal).toString(), QStringLiteral("Plaats"));
    QCOMPARE(window.fncRefresh(), 0);
    QVERIFY(!window.Logic().listsRows());
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("lblNotFound"))->isHidden());
    QVERIFY(grid->isHidden());
    QCOMPARE(window.Logic().fncUnfinishedDossiersPresent(), 0);
    QCOMPARE(prompts.shown().size(), 2);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(prompts.shown().last().title, PromptService::applicationTitle());
    QVERIFY(!prompts.shown().last().text.contains(QLatin1String("fncFillGrid")));
    QCOMPARE(prompts.shown().last().style & int(prompt::Critical), int(prompt::Critical));
    const DbError failed = window.Logic().fncFillGrid();
    QVERIFY(failed.isError());
    QVERIFY(failed.number != WorkLoad::NotFound);
}

void tst_WorkLoad::aRefusedSortKeepsRowsAndCaptions()
{
    const std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Klant"));
    const QStringList before = listed(*load);
    QCOMPARE(load->columnCaption(WorkLoad::ColValue1), QStringLiteral("Naam (oplopend)"));
    // The rows cannot be read in another order: the captions do not say
    // an order the rows are not in, and the rows stay.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("drop table tblCheckListRefFields")).isError());
    for (const int column : {int(WorkLoad::ColValue1), int(WorkLoad::ColValue2)}) {
        QVERIFY(load->fncSortColumn(column).isError());
        QCOMPARE(load->columnCaption(WorkLoad::ColValue1), QStringLiteral("Naam (oplopend)"));
        QCOMPARE(load->columnCaption(WorkLoad::ColValue2), QStringLiteral("Plaats"));
        QCOMPARE(listed(*load), before);
    }
}

QStringList tst_WorkLoad::rowsOf(qint32 refTabId) const
{
    QStringList rows;
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select FieldDescription, IsNeeded, IsPresent from tblCheckListRefFields where TabRefId = ? "
                       "order by FieldDescription"),
        ado::adCmdText, m_db->connection(), {refTabId});
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        rows << QStringLiteral("%1:%2:%3")
                    .arg(rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString(),
                         rs->Fields(2).Value().toString());
    return rows;
}

void tst_WorkLoad::rowsFollowTheCheckLists_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("rows");

    const QStringList today{"101/Aanvraag", "102/Aanvraag", "102/Contract"};
    QTest::newRow("nothing changed") << QStringList() << today << 1002 << QStringList{"Stuk 1:1:1", "Stuk 2:0:2"};
    // A tab never shown has no rows of its own yet: it gets them, with no
    // documents present.
    QTest::newRow("tab never opened")
        << QStringList{"insert into tblDossierReference (RefId, DossierId, DossierType, Value1) "
                       "select 104, 104, DossierType, 'Dekker' from tblDossierReference where RefId = 101",
                       "insert into tblDossierRefTabs (RefTabId, DossierReferenceId, TabDescription, TabType) "
                       "values (1006, 104, 'Contract', 'Contract')"}
        << QStringList{"101/Aanvraag", "102/Aanvraag", "102/Contract", "104/Contract"} << 1006
        << QStringList{"Stuk 1:3:0"};
    QTest::newRow("number raised")
        << QStringList{"update tblCheckListFields set NumberToRecieve = 2 where TabType = 'Klant^Post' "
                       "and FieldDescription = 'Stuk 1'"}
        << QStringList{"101/Aanvraag", "101/Post", "102/Aanvraag", "102/Contract"} << 1002
        << QStringList{"Stuk 1:2:1", "Stuk 2:0:2"};
    QTest::newRow("number lowered")
        << QStringList{"update tblCheckListFields set NumberToRecieve = 2 where TabType = 'Klant^Contract'"}
        << QStringList{"101/Aanvraag", "102/Aanvraag"} << 1004 << QStringList{"Stuk 1:2:2"};
    QTest::newRow("item deleted")
        << QStringList{"delete from tblCheckListFields where TabType = 'Klant^Aanvraag' and FieldDescription <> 'Stuk 2'"}
        << QStringList{"101/Aanvraag", "102/Aanvraag", "102/Contract"} << 1001 << QStringList{"Stuk 2:2:1"};
    QTest::newRow("checklist deleted")
        << QStringList{"delete from tblCheckListFields where TabType = 'Klant^Contract'"}
        << QStringList{"101/Aanvraag", "102/Aanvraag"} << 1004 << QStringList();
    QTest::newRow("item renamed")
        << QStringList{"update tblCheckListFields set FieldDescription = 'Offerte' where TabType = 'Klant^Post' "
                       "and FieldDescription = 'Stuk 1'"}
        << QStringList{"101/Aanvraag", "101/Post", "102/Aanvraag", "102/Contract"} << 1002
        << QStringList{"Offerte:1:0", "Stuk 2:0:2"};
}

void tst_WorkLoad::rowsFollowTheCheckLists()
{
    QFETCH(QStringList, change);
    QFETCH(QStringList, listed);
    QFETCH(int, tab);
    QFETCH(QStringList, rows);
    for (const QString &sql : std::as_const(change)) {
        const DbError error = dbExecute(m_db->connection(), sql);
        QVERIFY2(!error.isError(), qPrintable(error.text()));
    }
    const std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Klant"));
    QStringList ids = this->listed(*load);
    ids.sort();
    QCOMPARE(ids, listed);
    QCOMPARE(load->fncUnfinishedDossiersPresent(), listed.size());
    QCOMPARE(rowsOf(tab), rows);
    // The deleted dossier's tab and the other type's are left alone.
    QCOMPARE(rowsOf(1005), QStringList{"Stuk 1:1:0"});
    QCOMPARE(rowsOf(2001), QStringList{"Stuk 1:1:0"});
}

void tst_WorkLoad::savingAChecklistUpdatesTheRows()
{
    // Saving the checklist brings the tabs' rows in line at once, before
    // any workload runs: the number lowered, an item renamed.
    clsCheckListType checkList;
    checkList.setDbConnection(m_db->connection());
    QCOMPARE(checkList.GetType(QStringLiteral("Aanvraag"), QStringLiteral("Klant")), 0);
    QCOMPARE(checkList.CheckListFields().size(), 3);
    checkList.CheckListFields()[1].setNumberToRecieve(1);
    checkList.CheckListFields()[2].setFieldDescription(QStringLiteral("Offerte"));
    QCOMPARE(checkList.UpdateCurrentType(), 0);
    QCOMPARE(rowsOf(1001), (QStringList{"Offerte:1:0", "Stuk 1:1:0", "Stuk 2:1:1"}));
    QCOMPARE(rowsOf(1003), (QStringList{"Offerte:1:0", "Stuk 1:1:0", "Stuk 2:1:0"}));
    // Another tab type's rows stay as they were.
    QCOMPARE(rowsOf(1004), QStringList{"Stuk 1:3:2"});
}

void tst_WorkLoad::anotherRunGoesOnFromTheNewTabs()
{
    // A run keeps in the database how far the rows are; the next one, in
    // this program or another, looks at the tabs made since (their ids
    // above every tab's before) and still follows a checklist changed
    // meanwhile.
    QCOMPARE(workLoadFor(QStringLiteral("Klant"))->fncUnfinishedDossiersPresent(), 3);
    QVERIFY(!scalar(m_db->connection(), QStringLiteral("select Value from tblSettings where Section = 'WorkLoad'"))
                 .toString()
                 .isEmpty());
    for (const QString &sql :
         {QStringLiteral("insert into tblDossierReference (RefId, DossierId, DossierType, Value1) "
                         "select 105, 105, DossierType, 'Visser' from tblDossierReference where RefId = 101"),
          QStringLiteral("insert into tblDossierRefTabs (RefTabId, DossierReferenceId, TabDescription, TabType) "
                         "values (3007, 105, 'Contract', 'Contract')")}) {
        const DbError error = dbExecute(m_db->connection(), sql);
        QVERIFY2(!error.isError(), qPrintable(error.text()));
    }
    QStringList ids = listed(*workLoadFor(QStringLiteral("Klant")));
    ids.sort();
    QCOMPARE(ids, (QStringList{"101/Aanvraag", "102/Aanvraag", "102/Contract", "105/Contract"}));
    QCOMPARE(rowsOf(3007), QStringList{"Stuk 1:3:0"});

    const DbError changed = dbExecute(
        m_db->connection(), QStringLiteral("update tblCheckListFields set NumberToRecieve = 2 where TabType = 'Klant^Contract'"));
    QVERIFY2(!changed.isError(), qPrintable(changed.text()));
    ids = listed(*workLoadFor(QStringLiteral("Klant")));
    ids.sort();
    QCOMPARE(ids, (QStringList{"101/Aanvraag", "102/Aanvraag", "105/Contract"}));
}

void tst_WorkLoad::aRefreshFollowsWhatChangedMeanwhile()
{
    // The same workload refreshed: with nothing changed it lists what it
    // listed; a checklist changed by another program and a tab made since
    // are followed.
    const std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Klant"));
    const QStringList today{"101/Aanvraag", "102/Aanvraag", "102/Contract"};
    QCOMPARE(load->fncRefresh(), 0);
    QStringList ids = listed(*load);
    ids.sort();
    QCOMPARE(ids, today);

    const DbError raised = dbExecute(m_db->connection(),
                                     QStringLiteral("update tblCheckListFields set NumberToRecieve = 2 where TabType = "
                                                    "'Klant^Post' and FieldDescription = 'Stuk 1'"));
    QVERIFY2(!raised.isError(), qPrintable(raised.text()));
    QCOMPARE(load->fncRefresh(), 0);
    ids = listed(*load);
    ids.sort();
    QCOMPARE(ids, (QStringList{"101/Aanvraag", "101/Post", "102/Aanvraag", "102/Contract"}));
    QCOMPARE(rowsOf(1002), (QStringList{"Stuk 1:2:1", "Stuk 2:0:2"}));

    const DbError added = dbExecute(m_db->connection(),
                                    QStringLiteral("insert into tblDossierRefTabs (RefTabId, DossierReferenceId, "
                                                   "TabDescription, TabType) values (3008, 102, 'Contract', 'Contract')"));
    QVERIFY2(!added.isError(), qPrintable(added.text()));
    QCOMPARE(load->fncRefresh(), 0);
    QCOMPARE(load->fncUnfinishedDossiersPresent(), 5);
    QCOMPARE(rowsOf(3008), QStringList{"Stuk 1:3:0"});
}

void tst_WorkLoad::firstPageThenTheRest()
{
    // More tabs than the first page: the grid reads a page, counts the
    // whole, and reads the rest when it is walked beyond the page, in the
    // same order as one statement would give. Half the tabs miss three
    // documents: each is still one row, on the page or after it.
    const int extra = WorkLoad::kFirstPage + 20;
    for (int k = 0; k < extra; ++k) {
        addDossier(3000 + k, m_klant, {QStringLiteral("Naam")}, {QStringLiteral("Naam %1").arg(k % 7)});
        if (k % 2)
            addTab(30000 + k, 3000 + k, QStringLiteral("Aanvraag"), {{1, 0}, {2, 1}, {1, 0}});
        else
            addTab(30000 + k, 3000 + k, QStringLiteral("Contract"), {{3, 0}});
    }
    const std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Klant"));
    QCOMPARE(load->model()->rowCount(), WorkLoad::kFirstPage);
    QVERIFY(!load->allRead());
    QCOMPARE(load->fncUnfinishedDossiersPresent(), extra + 3);
    QVERIFY(load->model()->canFetchMore(QModelIndex()));
    load->model()->fetchMore(QModelIndex());
    QCOMPARE(load->model()->rowCount(), extra + 3);
    QVERIFY(load->allRead());

    QStringList names;
    for (int row = 0; row < load->model()->rowCount(); ++row)
        names << load->model()->index(row, WorkLoad::ColValue1).data().toString();
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(names, sorted);
    const QStringList all = listed(*load);
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), extra + 3);

    // Sorting descending reads a first page of the other end.
    QVERIFY(!load->fncSortColumn(WorkLoad::ColValue1).isError());
    QCOMPARE(load->model()->rowCount(), WorkLoad::kFirstPage);
    QCOMPARE(load->model()->index(0, WorkLoad::ColValue1).data().toString(), QStringLiteral("Naam 6"));
    // A row beyond the page opens all the same.
    QSignalSpy asked(load.get(), &WorkLoad::EvOpenDossier);
    load->fncOpenDossier(extra + 2);
    QCOMPARE(asked.count(), 1);
}

void tst_WorkLoad::insertRows(const QString &prmInsert, const QStringList &prmRows)
{
    for (qsizetype at = 0; at < prmRows.size(); at += 500) {
        const DbError error =
            dbExecute(m_db->connection(), prmInsert + prmRows.mid(at, 500).join(QLatin1Char(',')));
        QVERIFY2(!error.isError(), qPrintable(error.text()));
    }
}

void tst_WorkLoad::firstPageIsTheHeadOfTheWhole_data()
{
    QTest::addColumn<int>("dossiers");
    QTest::addColumn<int>("unfinishedEvery");
    QTest::addColumn<int>("tie");
    QTest::addColumn<bool>("empties");
    // Groups of dossiers share their first value; the page's last dossier
    // sits inside such a group, whose later dossiers have the lower tabs.
    QTest::newRow("ties across the page's end") << 250 << 1 << 150 << true;
    QTest::newRow("more dossiers than one walk") << WorkLoad::kWalk + 200 << 3 << 7 << true;
    QTest::newRow("more than one walk, no empty values") << WorkLoad::kWalk + 200 << 3 << 7 << false;
    QTest::newRow("unfinished dossiers rare") << WorkLoad::kWalk + 200 << 40 << 7 << true;
}

void tst_WorkLoad::firstPageIsTheHeadOfTheWhole()
{
    // Whichever way the first page is read, it is the head of the whole
    // workload in the grid's order, ties in the sorted column by their
    // tab, and the rest and the count follow it; in every sort a header
    // click asks for.
    QFETCH(int, dossiers);
    QFETCH(int, unfinishedEvery);
    QFETCH(int, tie);
    QFETCH(bool, empties);
    QStringList refs;
    QStringList tabs;
    QStringList rows;
    for (int k = 0; k < dossiers; ++k) {
        const qint32 ref = 5000 + k;
        const QString value = empties && k % 11 == 5 ? QStringLiteral("NULL")
                                                     : QStringLiteral("'W%1'").arg(k / tie % 1000, 4, 10, QLatin1Char('0'));
        refs << QStringLiteral("(%1, %1, %2, 'Naam', 'Plaats', %3, 'P%4')").arg(ref).arg(m_klant).arg(value).arg(k % 13);
        // Later dossiers have lower tabs; some have two unfinished tabs.
        const qint32 tab = 900000 - 2 * k;
        const bool unfinished = k % unfinishedEvery == 0;
        tabs << QStringLiteral("(%1, %2, 'Contract', 'Contract')").arg(tab).arg(ref);
        rows << QStringLiteral("(%1, 1, 'Stuk 1', 3, %2)").arg(tab).arg(unfinished ? k % 3 : 3);
        if (unfinished && k % 4 == 0) {
            tabs << QStringLiteral("(%1, %2, 'Aanvraag', 'Aanvraag')").arg(tab - 1).arg(ref);
            rows << QStringLiteral("(%1, 1, 'Stuk 1', 1, 0), (%1, 2, 'Stuk 2', 2, 2), (%1, 3, 'Stuk 3', 1, 1)")
                        .arg(tab - 1);
        }
    }
    insertRows(QStringLiteral("insert into tblDossierReference (RefId, DossierId, DossierType, Field1, Field2, "
                              "Value1, Value2) values "),
               refs);
    insertRows(QStringLiteral("insert into tblDossierRefTabs (RefTabId, DossierReferenceId, TabDescription, TabType) "
                              "values "),
               tabs);
    insertRows(QStringLiteral("insert into tblCheckListRefFields (TabRefId, intOrder, FieldDescription, IsNeeded, "
                              "IsPresent) values "),
               rows);
    if (QTest::currentTestFailed())
        return;
    // With the program's indexes, whose order the engine may then follow.
    const DbError indexed = modWorkLoadIndexes::fncEnsureWorkLoadIndexes(m_db->connection());
    QVERIFY2(!indexed.isError(), qPrintable(indexed.text()));

    const std::unique_ptr<WorkLoad> load = workLoadFor(QStringLiteral("Klant"));
    // The whole workload unsorted, as the engine's own statement gives it.
    struct Row {
        QVariant tab;
        QVariant ref;
        QVariant value1;
        QVariant value2;
    };
    QList<Row> whole;
    const RecordsetPtr all = modData::fncOpenRecordset(WorkLoad::workLoadSql(), ado::adCmdText, m_db->connection(),
                                                       {m_klant});
    QVERIFY(all->isOpen());
    for (; !all->Eof(); all->MoveNext())
        whole << Row{all->Fields(QStringLiteral("TabRefId")).Value(), all->Fields(QStringLiteral("RefId")).Value(),
                     all->Fields(QStringLiteral("Value1")).Value(), all->Fields(QStringLiteral("Value2")).Value()};
    QVERIFY(whole.size() > WorkLoad::kFirstPage);

    const auto compare = [](const QVariant &a, const QVariant &b, bool numbers) {
        // Empty values first, as both engines sort them.
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull() ? -1 : (!a.isNull() && b.isNull() ? 1 : 0);
        if (numbers)
            return a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
        return QString::compare(a.toString(), b.toString());
    };
    struct Sort {
        int column;
        bool descending;
    };
    for (const Sort sort : {Sort{WorkLoad::ColValue1, false}, Sort{WorkLoad::ColValue1, true},
                            Sort{WorkLoad::ColRefId, false}, Sort{WorkLoad::ColRefId, true},
                            Sort{WorkLoad::ColValue2, false}}) {
        if (sort.column != WorkLoad::ColValue1 || sort.descending)
            QVERIFY(!load->fncSortColumn(sort.column).isError());
        QList<Row> expected = whole;
        std::sort(expected.begin(), expected.end(), [&](const Row &a, const Row &b) {
            const bool key = sort.column == WorkLoad::ColRefId;
            const QVariant &x = key ? a.ref : (sort.column == WorkLoad::ColValue1 ? a.value1 : a.value2);
            const QVariant &y = key ? b.ref : (sort.column == WorkLoad::ColValue1 ? b.value1 : b.value2);
            const int order = compare(x, y, key);
            if (order != 0)
                return sort.descending ? order > 0 : order < 0;
            return a.tab.toLongLong() < b.tab.toLongLong();
        });
        QStringList head;
        for (const Row &row : std::as_const(expected))
            head << row.tab.toString();
        const QString what = QStringLiteral("column %1%2").arg(sort.column).arg(sort.descending ? " descending" : "");

        QStringList read;
        for (int row = 0; row < load->rowsRead(); ++row)
            read << load->value(row, QStringLiteral("TabRefId")).toString();
        QCOMPARE(load->model()->rowCount(), WorkLoad::kFirstPage);
        QVERIFY2(read == head.mid(0, WorkLoad::kFirstPage), qPrintable(what));
        QCOMPARE(load->fncUnfinishedDossiersPresent(), whole.size());
        QVERIFY(!load->fncReadRest().isError());
        read.clear();
        for (int row = 0; row < load->rowsRead(); ++row)
            read << load->value(row, QStringLiteral("TabRefId")).toString();
        QVERIFY2(read == head, qPrintable(what));
    }
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_WorkLoad)
#include "tst_WorkLoad.moc"
