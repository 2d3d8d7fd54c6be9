/*
 * Tests which dossier types a user sees, opens and creates, how the types are loaded from the
 * database, and how a search window is prepared for one of them. The tests run against a real test
 * database that init brings to the current schema and cleanup drops again, so rows written by one
 * test do not reach the next. The rules for colours and access are checked as plain functions over
 * tables of rows. The loading and search tests add scripted prompts and a recording window, and
 * compare the result, the messages shown and the calls made.
 */
#include "CabinetOffice.h"
#include "Cabinets.h"
#include "FakeSearchWindow.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTest>

using CabinetOffice::Type;

class tst_Cabinets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void colorIndex_data();
    void colorIndex();
    void access_data();
    void access();
    void readsTheTypesAndTheirColours();
    void quickOpenAndOpenableTypes();
    void noTypes_data();
    void noTypes();
    void openTypeSearch_data();
    void openTypeSearch();
    void typeThatCannotBeRead();

private:
    qint64 usersTreeRelations() const;

    // Owned by the fixture and filled in by init once the schema step has passed.
    std::unique_ptr<TestDatabase> m_db;
};

// Qt Test runs this before each test function, and again for each data row, so noTypes can drop a
// table without harm to the rows after it.
void tst_Cabinets::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    CabinetOffice::logOn(QStringLiteral("piet"), m_db->connection());
}

void tst_Cabinets::cleanup()
{
    // The identity is one object shared by the whole process. Its connection is emptied before the
    // database is destroyed, so that it cannot keep a connection to a database that is gone.
    UserIdentity::instance().setDbConnection(DbConnection());
    m_db.reset();
}

qint64 tst_Cabinets::usersTreeRelations() const
{
    // The two counts are added up, so the result is 0 only when neither table holds a relation of
    // this kind.
    return scalar(m_db->connection(),
                  QStringLiteral("select (select count(*) from tblDossierRelations where Type = 'InternalUserRightsTree')"
                                 " + (select count(*) from tblDossierDbRelation where dbKey = 'InternalUserRightsTree')"))
        .toLongLong();
}

void tst_Cabinets::colorIndex_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("index");

    // Index 1 doubles as the answer for an empty or unknown name, so a wrong colour name shows as
    // grey and not as an error.
    QTest::newRow("empty is grey") << "" << 1;
    QTest::newRow("Grey") << "Grey" << 1;
    QTest::newRow("Red") << "Red" << 2;
    QTest::newRow("Pink") << "Pink" << 3;
    QTest::newRow("Green") << "Green" << 4;
    QTest::newRow("Yellow") << "Yellow" << 5;
    // This name and Bleu are matched in exactly this spelling; the English blue further down falls
    // back to 1.
    QTest::newRow("Cyaan") << "Cyaan" << 6;
    QTest::newRow("Bleu") << "Bleu" << 7;
    QTest::newRow("Black") << "Black" << 8;
    QTest::newRow("Darkred") << "Darkred" << 9;
    QTest::newRow("DarkGreen as the settings window writes it") << "DarkGreen" << 10;
    QTest::newRow("White") << "White" << 11;
    // Capitals do not matter, but blanks do: the last row, with a blank before Red, is not
    // recognised.
    QTest::newRow("capitals") << "YELLOW" << 5;
    QTest::newRow("English spelling is not known") << "blue" << 1;
    QTest::newRow("blank around the name") << " Red" << 1;
}

void tst_Cabinets::colorIndex()
{
    QFETCH(QString, color);
    QFETCH(int, index);
    QCOMPARE(Cabinets::fncColorIndex(color), index);
}

void tst_Cabinets::access_data()
{
    QTest::addColumn<bool>("rightsInUse");
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("canCreate");

    // With rights off even lists that name only kees let piet through.
    QTest::newRow("rights off: lists do not count") << false << "kees" << "kees" << "kees" << "piet" << "" << true
                                                    << true << true;
    // An empty list means no restriction, not that nobody is admitted.
    QTest::newRow("empty lists admit everyone") << true << "" << "" << "" << "piet" << "" << true << true << true;
    QTest::newRow("named in every list") << true << "kees;piet" << "piet" << "piet" << "piet" << "" << true << true
                                         << true;
    QTest::newRow("outside every list") << true << "kees" << "kees" << "kees" << "piet" << "" << false << false
                                        << false;
    // The three lists are judged apart. Being hidden takes away neither opening nor creating, and
    // the empty create list admits piet.
    QTest::newRow("may open but not see") << true << "kees" << "piet" << "" << "piet" << "" << false << true << true;
    QTest::newRow("sees but may not open: greyed") << true << "" << "kees" << "kees" << "piet" << "" << true << false
                                                   << false;
    // The user's groups come as one text with semicolons. Beheer matches the entry BEHEER, as a
    // group is looked up in capitals.
    QTest::newRow("through a group") << true << "BEHEER" << "BEHEER" << "BEHEER" << "piet" << "Balie;Beheer" << true
                                     << true << true;
    // The same group does not match beheer in small letters: such an entry is read as a user's
    // name, and piet is not called that.
    QTest::newRow("group in lower case names a user") << true << "beheer" << "beheer" << "beheer" << "piet"
                                                      << "Beheer" << false << false << false;
    // Without a user name the empty lists admit nobody, unlike the row with piet and empty lists
    // above.
    QTest::newRow("no user name") << true << "" << "" << "" << "" << "" << false << false << false;
}

void tst_Cabinets::access()
{
    QFETCH(bool, rightsInUse);
    QFETCH(QString, show);
    QFETCH(QString, open);
    QFETCH(QString, create);
    QFETCH(QString, user);
    QFETCH(QString, groups);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(bool, canCreate);

    DossierTypeEntry entry;
    entry.ShowCabinet = show;
    entry.OpenDossier = open;
    entry.CreateDossier = create;
    const Cabinets::Access access = Cabinets::fncAccess(entry, rightsInUse, user, groups);
    QCOMPARE(access.visible, visible);
    QCOMPARE(access.enabled, enabled);
    // Quick open has no column of its own: it has to follow the right to open, also for a type
    // that is not visible.
    QCOMPARE(access.quickOpen, enabled);
    QCOMPARE(access.canCreate, canCreate);
}

void tst_Cabinets::readsTheTypesAndTheirColours()
{
    QString why;
    // Of the six texts of a type, the fourth comes back as the open list, the fifth as the create
    // list and the sixth as the colour.
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(),
                                     {{"Relatie", "Relaties", "", "piet", "kees", "DarkGreen"},
                                      {"Project", "Projecten", "", "", "", ""}},
                                     &why),
             qPrintable(why));
    const Cabinets::TypesRead read = Cabinets::fncReadTypes(m_db->connection());
    // A failed read is flagged apart from the list, because an empty list is also a valid answer.
    QVERIFY(!read.failed);
    QCOMPARE(read.types.size(), 2);
    QCOMPARE(read.types.at(0).DossierType, QStringLiteral("Relatie"));
    QCOMPARE(read.types.at(0).DossierDescription, QStringLiteral("Relaties"));
    QCOMPARE(read.types.at(0).OpenDossier, QStringLiteral("piet"));
    QCOMPARE(read.types.at(0).CreateDossier, QStringLiteral("kees"));
    QVERIFY(read.types.at(0).TypeId > 0);
    QCOMPARE(Cabinets::fncReadColor(m_db->connection(), QStringLiteral("Relatie")), QStringLiteral("DarkGreen"));
    // A type without a colour gives an empty text, which fncColorIndex turns into 1.
    QCOMPARE(Cabinets::fncReadColor(m_db->connection(), QStringLiteral("Project")), QString());
}

void tst_Cabinets::quickOpenAndOpenableTypes()
{
    Cabinets cabinets;
    // Beta may be seen by kees and opened by piet; Gamma may be seen by everyone and opened by
    // kees. That way seeing and opening give different answers for piet.
    cabinets.glbTypes = {{"A", "Alfa", 1, "", "", "", true},
                         {"B", "Beta", 2, "kees", "piet", "", true},
                         {"C", "Gamma", 3, "", "kees", "", true}};
    cabinets.setUser(QStringLiteral("piet"), QString(), true);
    QString types, ids;
    cabinets.fncQuickOpenLists(types, ids);
    // The type piet may open but not see is still offered.
    QCOMPARE(types, QStringLiteral("Alfa;Beta"));
    // The ids run parallel to the descriptions: the same types in the same order, so a position in
    // one text fits the other.
    QCOMPARE(ids, QStringLiteral("A;B"));
    QCOMPARE(cabinets.fncOpenableTypes().size(), 2);
    // The workload offers what piet may see: Alfa (no lists) and Gamma,
    // which he may see but not open; not Beta, which only kees sees.
    QStringList visible;
    for (const DossierTypeEntry &entry : cabinets.fncVisibleTypes())
        visible << entry.DossierType;
    QCOMPARE(visible, (QStringList{"A", "C"}));

    // With rights off the lists of names no longer count, and Gamma is offered too.
    cabinets.setUser(QStringLiteral("piet"), QString(), false);
    cabinets.fncQuickOpenLists(types, ids);
    QCOMPARE(ids, QStringLiteral("A;B;C"));

    cabinets.setUser(QStringLiteral("piet"), QString(), true);
    // Only Gamma is left, which piet may not open. The texts still hold the lists of the previous
    // call, so an empty result also shows that they are replaced and not added to.
    cabinets.glbTypes = {{"C", "Gamma", 3, "", "kees", "", true}};
    cabinets.fncQuickOpenLists(types, ids);
    QCOMPARE(types, QString());
}

void tst_Cabinets::noTypes_data()
{
    QTest::addColumn<bool>("creator");      // holds CreateDossierType
    QTest::addColumn<bool>("settingsWindow"); // the settings window exists and makes a type
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("settingsOpened");
    QTest::addColumn<bool>("relationsCleared");
    QTest::addColumn<QStringList>("titles");

    const QString make = QStringLiteral("Aanmaken dossiertypen");
    // The one message comes first, then the settings window makes a type, and loading ends as
    // Ready.
    QTest::newRow("creator makes a type in the settings window")
        << true << true << false << int(Cabinets::Loaded::Ready) << 1 << true << QStringList{make};
    // Told once, with Cancel as the way out; never first sent to a window
    // where nothing can be made.
    QTest::newRow("no right to create: told once, offered to end")
        << false << true << false << int(Cabinets::Loaded::EndProgram) << 0 << true << QStringList{make};
    // The right to create is of no use without a window to do it in, so the outcome is the same as
    // without the right.
    QTest::newRow("no settings window: offered to end")
        << true << false << false << int(Cabinets::Loaded::EndProgram) << 0 << true << QStringList{make};
    // A table that cannot be read must not pass for an empty one: the relations stay, and the
    // message has the application's title instead of the one about making types.
    QTest::newRow("table cannot be read: nothing cleared")
        << true << true << true << int(Cabinets::Loaded::EndProgram) << 0 << false
        << QStringList{PromptService::applicationTitle()};
}

void tst_Cabinets::noTypes()
{
    QFETCH(bool, creator);
    QFETCH(bool, settingsWindow);
    QFETCH(bool, unreadable);
    QFETCH(int, loaded);
    QFETCH(int, settingsOpened);
    QFETCH(bool, relationsCleared);
    QFETCH(QStringList, titles);

    const DbConnection connection = m_db->connection();
    // One relation goes into each of the two tables, so usersTreeRelations starts at 2 and a
    // clearing that skips one table is noticed.
    QVERIFY(!dbExecute(connection, QStringLiteral("insert into tblDossierRelations (DossierId, Type, TreeId) "
                                                  "values (7, 'InternalUserRightsTree', 5)"))
                 .isError());
    QVERIFY(!dbExecute(connection, QStringLiteral("insert into tblDossierDbRelation (DossierId, dbKey, DbRelId) "
                                                  "values (7, 'InternalUserRightsTree', 7)"))
                 .isError());
    // Dropping the table is what makes the read fail; the connection itself keeps working.
    if (unreadable)
        QVERIFY(!dbExecute(connection, QStringLiteral("drop table tblDossierTypes")).isError());
    clsUserAuth auth;
    auth.setDbConnection(connection);
    auth.setUserName(QStringLiteral("piet"));
    // Only the user without the right to create gets rights set up, with piet named for
    // ReadDossiers alone. For the other rows no rights are written or loaded.
    if (!creator) {
        CabinetOffice::useRights(connection, {{QStringLiteral("ReadDossiers"), QStringLiteral("piet")}});
        QCOMPARE(auth.LoadRights(), 0);
    }

    ScriptedPrompts prompts;
    int opened = 0;
    Cabinets::NoTypesSeams seams;
    // Without a settings window the function stays empty, and that is how the loading learns that
    // there is none.
    if (settingsWindow) {
        seams.openSettings = [&](bool allowCreate, bool, bool) {
            ++opened;
            QString why;
            // Adds a type only if the caller passes on that creating is allowed, so the Ready row
            // also checks that argument.
            return allowCreate && CabinetOffice::addTypes(connection, {{"Nieuw", "Nieuw type", "", "", "", ""}}, &why);
        };
    }
    Cabinets cabinets;
    QCOMPARE(int(cabinets.fncLoadTypes(connection, nullptr, &auth, false, seams, prompts)), loaded);
    QCOMPARE(opened, settingsOpened);
    // Compares both ways: the relations must be gone in the rows that clear them and still present
    // in the unreadable row.
    QCOMPARE(usersTreeRelations() == 0, relationsCleared);
    QStringList shownTitles;
    for (const ScriptedPrompts::Shown &shown : prompts.shown())
        shownTitles << shown.title;
    // Comparing the whole list also fixes the number of messages: a second one would fail the row.
    QCOMPARE(shownTitles, titles);
    // One type now, although the table was empty at the start: the types are read again after the
    // settings window has made one.
    if (loaded == int(Cabinets::Loaded::Ready))
        QCOMPARE(cabinets.glbNumberOfTypes(), 1);
    else // the way out is the default answer: an automatic answer never loops
        QCOMPARE(prompt::defaultAnswer(prompts.shown().last().style), int(prompt::Cancel));
}

void tst_Cabinets::openTypeSearch_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("readDossiers");
    QTest::addColumn<bool>("rightsInUse");
    QTest::addColumn<bool>("menuNew");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("allowNew");
    QTest::addColumn<int>("messages");

    QTest::newRow("cabinet click") << "A" << true << false << true << true << 0 << true << 0;
    // With show off the result is still 0, but the search is started straight away instead of the
    // window being shown.
    QTest::newRow("hidden search for the window link")
        << "A" << true << false << true << false << 0 << true << 0;
    QTest::newRow("Nieuw disabled offers no new dossier")
        << "A" << true << false << false << true << 0 << false << 0;
    // The menu allows a new dossier here, but the create list of B names only kees, so piet is not
    // offered one.
    QTest::newRow("outside the create list offers no new dossier")
        << "B" << true << true << true << true << 0 << false << 0;
    // An unknown type is reported by its result alone, without a message; a type the user may not
    // open does give one, as the last two rows show.
    QTest::newRow("type not in the list") << "X" << true << false << true << true << int(Cabinets::UnknownType)
                                          << false << 0;
    QTest::newRow("case differs: not the type") << "a" << true << false << true << true
                                                << int(Cabinets::UnknownType) << false << 0;
    // The general right to read dossiers is needed on top of the type's own list: A has no lists
    // and rights are off, yet it is refused.
    QTest::newRow("without ReadDossiers") << "A" << false << false << true << true << int(Cabinets::NotAllowed)
                                          << false << 1;
    QTest::newRow("outside the open list") << "C" << true << true << true << true << int(Cabinets::NotAllowed)
                                           << false << 1;
}

void tst_Cabinets::openTypeSearch()
{
    QFETCH(QString, type);
    QFETCH(bool, readDossiers);
    QFETCH(bool, rightsInUse);
    QFETCH(bool, menuNew);
    QFETCH(bool, show);
    QFETCH(int, result);
    QFETCH(bool, allowNew);
    QFETCH(int, messages);

    QString why;
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{"A", "Alfa", "", "", "", ""}}, &why), qPrintable(why));
    clsDossierType fields;
    fields.setDbConnection(m_db->connection());
    QCOMPARE(fields.GetType(QStringLiteral("A")), 0);
    // A gets one field in the database, which the search window should receive at the end of this
    // test.
    fields.CreateField(1, QStringLiteral("Naam"), 1, 1, 1);
    QCOMPARE(fields.UpdateCurrentType(), 0);

    Cabinets cabinets;
    // The list in memory is set by hand. B and C are not in the database, so only A has stored
    // fields.
    cabinets.glbTypes = {{"A", "Alfa", 1, "", "", "", true},
                         {"B", "Beta", 2, "", "", "kees", true},
                         {"C", "Gamma", 3, "", "kees", "", true}};
    cabinets.setUser(QStringLiteral("piet"), QString(), rightsInUse);
    // Access depends on both the types and the user, so it is applied after the two are set.
    cabinets.fncApplyAccess();
    cabinets.glbReadDossiers = readDossiers;

    ScriptedPrompts prompts;
    FakeSearchWindow window;
    QCOMPARE(cabinets.fncOpenTypeSearch(&window, type, QStringLiteral("123"), show, menuNew, 2, m_db->connection(),
                                        nullptr, prompts)
                 .number,
             result);
    QCOMPARE(prompts.shown().size(), messages);
    // A refusal has to come before the window is touched. The row's allowNew is not looked at in
    // that case.
    if (result != 0) {
        QVERIFY(window.calls.isEmpty());
        return;
    }
    // The first six calls are fixed in order. Of the later ones only the last is checked for its
    // place.
    QCOMPARE(window.calls.mid(0, 6), (QStringList{"glbRegAppl=ArchivonDesk", "glbRegSection=Settings",
                                                  "AllowCopyToLocal", "IdField=RefId", "DossierType=" + type,
                                                  "DossierDescription=" + cabinets.fncFindType(type)->DossierDescription}));
    QVERIFY(window.allowCopyToLocal);
    // Needs both the menu and the create list: A with the menu item off and B with it on both give
    // false.
    QCOMPARE(window.allowNew, allowNew);
    QCOMPARE(window.searchString, QStringLiteral("123"));
    QCOMPARE(window.shown, show);
    // Either way this call comes last, when the preparation is complete: a shown window waits for
    // the user, a hidden one searches at once.
    QCOMPARE(window.calls.last(), show ? QStringLiteral("show") : QStringLiteral("fncStartSearch"));
    // B opens as well, but has no row in the table, so its fields are not compared.
    if (type == QLatin1String("A"))
        QCOMPARE(window.fields.size(), 1);
}

void tst_Cabinets::typeThatCannotBeRead()
{
    // A search without the type's fields would look like a search that
    // found nothing: the type that cannot be read is said instead.
    QString why;
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{"A", "Alfa", "", "", "", ""}}, &why), qPrintable(why));
    Cabinets cabinets;
    cabinets.glbTypes = {{"A", "Alfa", 1, "", "", "", true}};
    cabinets.setUser(QStringLiteral("piet"), QString(), false);
    // Every check on rights passes for A, so the lost connection is the one thing left that can
    // stop the search.
    cabinets.fncApplyAccess();
    cabinets.glbReadDossiers = true;
    // A second connection is opened and closed, so that the one of the fixture stays usable for
    // cleanup.
    DbConnection lost = m_db->openAnother();
    QVERIFY(!lost.isNull());
    lost.close();
    ScriptedPrompts prompts;
    FakeSearchWindow window;
    QCOMPARE(
        cabinets.fncOpenTypeSearch(&window, QStringLiteral("A"), QString(), true, true, 2, lost, nullptr, prompts).number,
        int(Cabinets::TypeNotRead));
    // The window stays untouched, as in the refusals of openTypeSearch, but here exactly one
    // message explains why.
    QVERIFY(window.calls.isEmpty());
    QCOMPARE(prompts.shown().size(), 1);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
    QVERIFY(!prompts.shown().first().text.contains(QLatin1String("fncOpenTypeSearch")));
}

ARCHIVON_TEST_GUI_MAIN(tst_Cabinets)
#include "tst_Cabinets.moc"
