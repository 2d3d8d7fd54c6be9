/*
 * Runs clsCheckListType against a database set up anew for each test and data row. A checklist
 * belongs to the key dossier type, "^", tab type: GetType() sets the key and loads its rows,
 * CreateField() and CheckListFields() change the list in the object, and UpdateCurrentType() puts
 * that list in place of the stored rows. A save leans on the load before it and is refused when
 * that load failed or when another connection changed the rows since. 0 means success, the other
 * results are constants of the class.
 */
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsCheckListType.h"
#include "modData.h"

#include <QTest>

// The checklist of a tab type: its key, what a load reads, what a save
// writes, and what it refuses to write.
class tst_clsCheckListType : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void missingKeyOrConnection_data();
    void missingKeyOrConnection();
    void saveAndReadBack_data();
    void saveAndReadBack();
    void savingNothingClearsTheKey();
    void theLaterOfTwoSavesIsTold();
    void aFailurePartWayLeavesTheOldRows();
    void anIncompleteLoadIsNotSaved();

private:
    DbConnection connection() const { return m_db->connection(); }
    // Queries the tables directly, so that a save is judged by the stored rows and not by what the
    // class says of itself.
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values);
    }
    // Holds the database from a successful init() until cleanup(); connection() and value() need
    // it filled.
    std::unique_ptr<TestDatabase> m_db;
};

void tst_clsCheckListType::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    // A failure ends the method here with m_db still empty, and Qt Test does not run the test
    // function.
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
}

void tst_clsCheckListType::cleanup()
{
    m_db.reset();
}

void tst_clsCheckListType::missingKeyOrConnection_data()
{
    QTest::addColumn<QString>("tabType");
    QTest::addColumn<QString>("dossierType");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("result");
    QTest::newRow("no tab type on a new object") << "" << "Klant Type" << true << int(clsCheckListType::kNoTabType);
    // A missing dossier type gives the same result as a missing connection, even though this row
    // is connected.
    QTest::newRow("no dossier type") << "Brieven" << "" << true << int(clsCheckListType::kNoConnection);
    QTest::newRow("no connection") << "Brieven" << "Klant Type" << false << int(clsCheckListType::kNoConnection);
    // The key is complete and the connection is there, but nothing is stored under it. That is the
    // normal start of a new checklist.
    QTest::newRow("a key without rows") << "Brieven" << "Klant Type" << true << int(clsCheckListType::kNoItems);
}

void tst_clsCheckListType::missingKeyOrConnection()
{
    QFETCH(QString, tabType);
    QFETCH(QString, dossierType);
    QFETCH(bool, connected);
    QFETCH(int, result);
    clsCheckListType checkList;
    if (connected)
        checkList.setDbConnection(connection());
    // The tab type comes first here, while the stored key starts with the dossier type.
    QCOMPARE(checkList.GetType(tabType, dossierType), result);
    QVERIFY(checkList.CheckListFields().isEmpty());
    // Without a connection nothing was loaded either; the save names the connection as the reason,
    // not kNotLoaded.
    if (!connected)
        QCOMPARE(checkList.UpdateCurrentType(), clsCheckListType::kNoConnection);
}

void tst_clsCheckListType::saveAndReadBack_data()
{
    QTest::addColumn<QString>("dossierType");
    QTest::addColumn<QString>("tabType");
    QTest::newRow("plain key") << "Klant Type" << "Brieven";
    // Both characters can end or escape a text in SQL. The key has to survive the save and then
    // match again in the load.
    QTest::newRow("quote and backslash in the key") << "O'Brien \\ Zn Type" << "Brie'ven\\";
}

void tst_clsCheckListType::saveAndReadBack()
{
    QFETCH(QString, dossierType);
    QFETCH(QString, tabType);
    const QString key = dossierType + QLatin1Char('^') + tabType;
    clsCheckListType checkList;
    checkList.setDbConnection(connection());
    // kNoItems still leaves the object ready for use: the key is set, and fields can be added and
    // saved.
    QCOMPARE(checkList.GetType(tabType, dossierType), clsCheckListType::kNoItems);
    QCOMPARE(checkList.CheckListTabType(), key);
    // Saved in list order with the orders as they stand.
    checkList.CreateField(2, QStringLiteral("Offerte 'nieuw'"), 3, QStringLiteral("Offerte\tBrief"));
    // Order 1 is added after order 2, so list order and field order differ. The load further down
    // returns them by field order, Contract first.
    checkList.CreateField(1, QStringLiteral("Contract"), 1, QString());
    QCOMPARE(checkList.UpdateCurrentType(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields where TabType = ?"), {key}).toInt(), 2);
    // The database holds just this one checklist, so the order is enough to find the row. No field
    // type was given, and the column is null.
    QVERIFY(value(QStringLiteral("select FieldType from tblCheckListFields where intOrder = 1")).isNull());
    // The empty text is stored as null, and the load turns it back into an empty string.
    QVERIFY(value(QStringLiteral("select DescriptionsToCheck from tblCheckListFields where intOrder = 1")).isNull());

    // A second object has nothing in memory, so whatever it returns was read from the tables.
    clsCheckListType read;
    read.setDbConnection(connection());
    QCOMPARE(read.GetType(tabType, dossierType), 0);
    QCOMPARE(read.CheckListFields().size(), 2);
    QCOMPARE(read.CheckListFields().at(0).FieldDescription(), QStringLiteral("Contract"));
    QCOMPARE(read.CheckListFields().at(1).FieldDescription(), QStringLiteral("Offerte 'nieuw'"));
    QCOMPARE(read.CheckListFields().at(1).NumberToRecieve(), 3);
    // The tab inside the text has to come back as it went in.
    QCOMPARE(read.CheckListFields().at(1).DescriptionsToCheck(), QStringLiteral("Offerte\tBrief"));
    QCOMPARE(read.CheckListFields().at(0).DescriptionsToCheck(), QString());
    // The field now carries an id above 0, which shows that it came from a stored row.
    QVERIFY(read.CheckListFields().at(1).FieldId() > 0);
    // Another key of the same type is another checklist.
    clsCheckListType other;
    other.setDbConnection(connection());
    // The dossier type is the same and only the tab type differs, so a load that matched on the
    // first half of the key would find two rows here.
    QCOMPARE(other.GetType(QStringLiteral("Facturen"), dossierType), clsCheckListType::kNoItems);
}

void tst_clsCheckListType::savingNothingClearsTheKey()
{
    clsCheckListType checkList;
    checkList.setDbConnection(connection());
    // A checklist not stored yet answers "not found" and starts empty.
    (void)checkList.GetType(QStringLiteral("Brieven"), QStringLiteral("K"));
    checkList.CreateField(1, QStringLiteral("A"), 1, QString());
    QCOMPARE(checkList.UpdateCurrentType(), 0);
    // CheckListFields() gives access to the object's own list, so clearing it changes what the
    // next save writes: the stored row goes and none takes its place.
    checkList.CheckListFields().clear();
    QCOMPARE(checkList.UpdateCurrentType(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields")).toInt(), 0);
    // There is nothing left to delete at this point, and that counts as success.
    QCOMPARE(checkList.DeleteCurrentType(), 0);
    QCOMPARE(checkList.NewType(7), 0);
    QCOMPARE(checkList.CheckListId(), 7);
}

void tst_clsCheckListType::theLaterOfTwoSavesIsTold()
{
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(other.isOpen(), qPrintable(why));
    clsCheckListType first;
    first.setDbConnection(connection());
    // A checklist not stored yet answers "not found" and starts empty.
    (void)first.GetType(QStringLiteral("Brieven"), QStringLiteral("K"));
    clsCheckListType second;
    second.setDbConnection(other);
    // A checklist not stored yet answers "not found" and starts empty.
    (void)second.GetType(QStringLiteral("Brieven"), QStringLiteral("K"));
    // Both objects have loaded the key while it was empty. This common starting point is what
    // turns the second save into a conflict.
    first.CreateField(1, QStringLiteral("Eerste"), 1, QString());
    QCOMPARE(first.UpdateCurrentType(), 0);
    second.CreateField(1, QStringLiteral("Tweede"), 1, QString());
    // The rows are no longer those that second loaded, so its save is refused. Writing anyway
    // would wipe out Eerste without a word.
    QCOMPARE(second.UpdateCurrentType(), clsCheckListType::kChangedByOther);
    QCOMPARE(value(QStringLiteral("select FieldDescription from tblCheckListFields")).toString(),
             QStringLiteral("Eerste"));
    // An object's own save does not count as a change by another: first may save again without a
    // new load.
    QCOMPARE(first.UpdateCurrentType(), 0);
    // Saving the same list twice replaces the row and does not add a second one.
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields")).toInt(), 1);
}

void tst_clsCheckListType::aFailurePartWayLeavesTheOldRows()
{
    clsCheckListType checkList;
    checkList.setDbConnection(connection());
    // A checklist not stored yet answers "not found" and starts empty.
    (void)checkList.GetType(QStringLiteral("Brieven"), QStringLiteral("K"));
    checkList.CreateField(1, QStringLiteral("Oud"), 1, QString());
    QCOMPARE(checkList.UpdateCurrentType(), 0);
    QString why;
    // Set up after Oud has been stored. Of the two new fields Nieuw passes and boem is refused, so
    // the save breaks off halfway.
    QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblCheckListFields"), QStringLiteral("INSERT"),
                            QStringLiteral("NEW.FieldDescription = 'boem'"), &why),
             qPrintable(why));
    checkList.CheckListFields().clear();
    checkList.CreateField(1, QStringLiteral("Nieuw"), 1, QString());
    checkList.CreateField(2, QStringLiteral("boem"), 1, QString());
    QCOMPARE(checkList.UpdateCurrentType(), clsCheckListType::kDatabaseError);
    QVERIFY(checkList.lastError().isError());
    // The old rows and the new ones change together or not at all: one row, and by the next check
    // it is Oud, so Nieuw was undone and the removal of Oud as well.
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select FieldDescription from tblCheckListFields")).toString(), QStringLiteral("Oud"));
}

void tst_clsCheckListType::anIncompleteLoadIsNotSaved()
{
    clsCheckListType checkList;
    checkList.setDbConnection(connection());
    // A checklist not stored yet answers "not found" and starts empty.
    (void)checkList.GetType(QStringLiteral("Brieven"), QStringLiteral("K"));
    checkList.CreateField(1, QStringLiteral("Oud"), 1, QString());
    QCOMPARE(checkList.UpdateCurrentType(), 0);
    // With the table renamed, the load fails in the database, which is not the same as finding no
    // rows.
    QVERIFY(!dbExecute(connection(), QStringLiteral("alter table tblCheckListFields rename to tblCheckListGone")).isError());
    // Called after both renames, so that the connection does not go on with what it knew of the
    // tables before.
    connection().forgetSchema();
    QCOMPARE(checkList.GetType(QStringLiteral("Brieven"), QStringLiteral("K")), clsCheckListType::kDatabaseError);
    // A failed load clears the loaded state, although the same object had loaded and saved this
    // key before.
    QVERIFY(!checkList.Loaded());
    // The table is back before the save is tried, so the refusal below comes from the failed load
    // and not from a missing table.
    QVERIFY(!dbExecute(connection(), QStringLiteral("alter table tblCheckListGone rename to tblCheckListFields")).isError());
    connection().forgetSchema();
    // After a failed load the list in the object says nothing about the stored rows. As an empty
    // list clears the key, saving it could delete a checklist that was merely unreadable for a
    // moment.
    QCOMPARE(checkList.UpdateCurrentType(), clsCheckListType::kNotLoaded);
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields")).toInt(), 1);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_clsCheckListType)
#include "tst_clsCheckListType.moc"
