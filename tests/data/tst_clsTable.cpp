/*
 * Checks clsTable, the class that opens one table or a filtered part of it, walks its rows, reads
 * and writes fields, and inserts and deletes rows. Before each test row, init creates the tables
 * of kTables and a new prompt recorder, so row counts, autonumber keys and shown messages start
 * from zero. A test hands clsTable the connection and a table name, opens it or lets it insert a
 * row, and then asks the database through countRows or a second recordset what was really stored.
 * The tests also fix which failures reach the user as a message and which are left in lastError
 * for the caller.
 */
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTable.h"
#include "modData.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

// The tables the new-row technique is used on, in the shape the program
// gives them: an autonumber key, a GUID text and a stable id.
static const QStringList kTables = {
    QStringLiteral("CREATE TABLE tblDossierTypes (Id #ID, TypeGuid #TEXT, TypeId INTEGER, Description #TEXT)"),
    QStringLiteral("CREATE TABLE tblDossierTabs (Id #ID, TabGuid #TEXT, TabId INTEGER, Description #TEXT)"),
    QStringLiteral("CREATE TABLE tblDossierReference (Id #ID, RefGuid #TEXT, RefId INTEGER, Description #TEXT, "
                   "Amount INTEGER, Price REAL, Big BIGINT, Label VARCHAR(50))"),
    QStringLiteral("CREATE TABLE tblDossierRefTabs (Id #ID, RefTabGuid #TEXT, RefTabId INTEGER, "
                   "DossierReferenceId INTEGER, intOrder INTEGER)"),
    QStringLiteral("CREATE TABLE tblDossierFields (Id #ID, FieldDescription #TEXT, DossierTypeId INTEGER)"),
    QStringLiteral("CREATE TABLE tblDossierReferenceUpLink (Id #ID, ServerRefId INTEGER)"),
    QStringLiteral("CREATE TABLE tblDossierRefTabsUpLink (Id #ID, ServerRefId INTEGER)"),
};

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot without that ending. countRows stands outside the slots section, so it is not taken
// for a test.
class tst_clsTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this by name before each test function, and again for each data row of one.
    // When a check in it fails, the test body does not run, which is why the tests use m_db
    // without checking it for null.
    void init();
    void statementFromParts_data();
    void statementFromParts();
    void neverOpenedAndEmpty();
    void getField_data();
    void getField();
    void setField_data();
    void setField();
    void boundCriteria();
    void textLongerThanItsColumn();
    void saveNewRow_data();
    void saveNewRow();
    void saveNewRowFailureLeavesNoRow();
    void saveNewRowInsertRefused();
    void updateConflict();
    void deleteWithUplinks_data();
    void deleteWithUplinks();
    void deleteFailsWithItsUplinks();

private:
    // Replaced by every init. The tables in a test hold connections from it, but they are locals
    // and gone before the next init.
    std::unique_ptr<TestDatabase> m_db;
    // Owned here and lent to clsTable as a plain pointer, so it has to outlive the tables that got
    // it.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    int countRows(const QString &sql);
};

void tst_clsTable::init()
{
    // A new recorder for each row: the checks on the number of shown messages count from zero.
    m_prompts = std::make_unique<ScriptedPrompts>();
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    // Run on the local db before it moves into the member, so m_db is only replaced once the
    // tables exist.
    QVERIFY2(db->exec(kTables, &why), qPrintable(why));
    m_db = std::move(db);
}

// Runs a statement and returns the first column of its first row as a number. It expects a select
// count(*), which gives one row even for an empty table; a plain select without rows would leave
// nothing to read here. It opens its own recordset, so it sees what is in the database and not
// what a clsTable still holds unsaved.
int tst_clsTable::countRows(const QString &sql)
{
    RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, m_db->connection());
    return rs->Fields(0).Value().toInt();
}

void tst_clsTable::statementFromParts_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("ordering");
    QTest::addColumn<QString>("statement");
    QTest::newRow("criteria and ordering")
        << QStringLiteral("DossierReferenceId = 3") << QStringLiteral("intOrder")
        << QStringLiteral("select * from tblDossierRefTabs where DossierReferenceId = 3 order by intOrder");
    QTest::newRow("table only") << QString() << QString() << QStringLiteral("select * from tblDossierRefTabs");
    QTest::newRow("ordering only") << QString() << QStringLiteral("intOrder")
                                   << QStringLiteral("select * from tblDossierRefTabs order by intOrder");
}

// The statement is compared as exact text, including the lower-case keywords and single blanks. An
// empty criteria or ordering must take its keyword with it: with both empty the text ends after
// the table name, without a loose where or order by.
void tst_clsTable::statementFromParts()
{
    QFETCH(QString, criteria);
    QFETCH(QString, ordering);
    QFETCH(QString, statement);
    clsTable table;
    table.setDbConnection(m_db->connection());
    table.setTableName(QStringLiteral("tblDossierRefTabs"));
    table.setCriteria(criteria);
    table.setOrdering(ordering);
    QVERIFY(table.OpenDbConnection());
    QCOMPARE(table.RecordSet()->Source(), statement);
    // The source text alone would also be right for a statement the engine refuses, so the
    // recordset must be open as well.
    QVERIFY(table.RecordSet()->isOpen());
}

// Three kinds of table without rows: one never opened, one opened on an empty table, and one whose
// statement the engine refuses. Callers may ask and move on all of them without checking first,
// and none may show a message.
void tst_clsTable::neverOpenedAndEmpty()
{
    clsTable never;
    QVERIFY(never.Eof());
    QVERIFY(never.Bof());
    QCOMPARE(never.RecordCount(), 0);
    // Moving without a recordset must do nothing rather than fail.
    never.MoveNext();
    QVERIFY(!never.Connected());
    // An invalid QVariant means there is no row to read. A null column in an existing row gives 0
    // or an empty text instead, as getField shows, so a caller can tell the two apart.
    QVERIFY(!never.GetField(QStringLiteral("Id")).isValid());

    clsTable empty;
    empty.setDbConnection(m_db->connection());
    empty.setTableName(QStringLiteral("tblDossierTabs"));
    QVERIFY(empty.OpenDbConnection());
    QVERIFY(empty.Eof());
    empty.MoveFirst();
    empty.MoveLast();
    empty.MoveNext();
    QVERIFY(empty.Eof());
    // toInt also turns an invalid variant into 0, so this fixes the number the caller works with
    // and not the type behind it.
    QCOMPARE(empty.GetFieldLength(QStringLiteral("Description")).toInt(), 0);

    // A refused statement still counts as connected, with no rows to walk.
    clsTable missing;
    missing.setDbConnection(m_db->connection());
    missing.setTableName(QStringLiteral("tblNothing"));
    QVERIFY(missing.OpenDbConnection());
    QVERIFY(missing.Connected());
    QVERIFY(missing.Eof());
    QVERIFY(missing.lastError().isError());
    QVERIFY(!missing.GetField(QStringLiteral("Id")).isValid());
    QVERIFY(m_prompts->shown().isEmpty());
}

// The third column fixes the type as well as the value. A null number comes back as the int 0,
// while a stored 42 comes back as the text 42.
void tst_clsTable::getField_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null number is 0") << QStringLiteral("Amount") << QStringLiteral("null") << QVariant(0);
    QTest::newRow("null text is empty") << QStringLiteral("Description") << QStringLiteral("null")
                                        << QVariant(QString());
    QTest::newRow("blanks trimmed") << QStringLiteral("Description") << QStringLiteral("'  abc '")
                                    << QVariant(QStringLiteral("abc"));
    QTest::newRow("number as its digits") << QStringLiteral("Amount") << QStringLiteral("42")
                                          << QVariant(QStringLiteral("42"));
}

// Inserts a row with just the one column filled, reads it through GetField, then steps past it.
void tst_clsTable::getField()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);
    // The stored value is pasted in as SQL, so a row can give null, a number or a quoted text with
    // its blanks.
    QVERIFY(m_db->exec({QStringLiteral("insert into tblDossierReference (%1) values (%2)").arg(column, stored)}));
    clsTable table;
    table.setDbConnection(m_db->connection());
    table.setTableName(QStringLiteral("tblDossierReference"));
    QVERIFY(table.OpenDbConnection());
    const QVariant value = table.GetField(column);
    // Equality of QVariants lets numbers of different types match, an int 0 and a 64-bit 0 for
    // example, so the type needs its own check.
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(value, expected);
    table.MoveNext();
    QVERIFY(table.Eof());
    // Past the last row there is nothing to read, and the value must not linger from the row just
    // left.
    QVERIFY(!table.GetField(column).isValid());
}

// Each row gives the value handed to SetField, what the database must hold afterwards, and what
// the caller's own variable must hold. The last two can differ: 12abc is stored as 12 while the
// caller keeps 12abc. Only an empty text meant for a number changes the caller's variable, to the
// text 0.
void tst_clsTable::setField_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("callerAfter");
    QTest::newRow("empty into number stores 0")
        << QStringLiteral("Amount") << QVariant(QString()) << QVariant(0) << QVariant(QStringLiteral("0"));
    QTest::newRow("number stops at letters")
        << QStringLiteral("Amount") << QVariant(QStringLiteral("12abc")) << QVariant(12)
        << QVariant(QStringLiteral("12abc"));
    QTest::newRow("blanks inside a number are ignored")
        << QStringLiteral("Amount") << QVariant(QStringLiteral(" 1 2 ")) << QVariant(12)
        << QVariant(QStringLiteral(" 1 2 "));
    QTest::newRow("decimal point, not the user's comma")
        << QStringLiteral("Price") << QVariant(QStringLiteral("2.5")) << QVariant(2.5)
        << QVariant(QStringLiteral("2.5"));
    // The stable ids are BIGINT on MySQL: the same rule for every number.
    QTest::newRow("empty into a big number stores 0")
        << QStringLiteral("Big") << QVariant(QString()) << QVariant(0) << QVariant(QStringLiteral("0"));
    QTest::newRow("big number stops at letters")
        << QStringLiteral("Big") << QVariant(QStringLiteral("12abc")) << QVariant(12) << QVariant(QStringLiteral("12abc"));
    QTest::newRow("text trimmed") << QStringLiteral("Description") << QVariant(QStringLiteral(" x "))
                                  << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral(" x "));
    QTest::newRow("null text stays null") << QStringLiteral("Description") << QVariant() << QVariant()
                                          << QVariant();
}

// SetField works on the caller's variable itself, so the test looks in two places: at that
// variable after the call, and at the stored column after UpdateCurrentRow.
void tst_clsTable::setField()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, callerAfter);
    // Dutch writes decimals with a comma. With this as the default locale, a conversion that
    // followed the user's settings would not read 2.5 as two and a half.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    // Description starts as a real text, so the row that writes a null shows that the null
    // replaced it. Amount, Price and Big start as null, so a stored 0 must come from the write.
    QVERIFY(m_db->exec({QStringLiteral("insert into tblDossierReference (Description) values ('before')")}));
    clsTable table;
    table.setDbConnection(m_db->connection());
    table.setTableName(QStringLiteral("tblDossierReference"));
    QVERIFY(table.OpenDbConnection());
    table.SetField(column, value);
    // Checked before the row is saved: the change to the caller's variable belongs to SetField and
    // not to UpdateCurrentRow.
    QCOMPARE(value, callerAfter);
    QVERIFY2(table.UpdateCurrentRow(), qPrintable(table.lastError().text()));
    // Read through a separate recordset, because GetField would trim the text and turn a null into
    // 0 or an empty text, hiding the difference this test is after.
    RecordsetPtr rs = modData::fncOpenRecordset(QStringLiteral("select %1 from tblDossierReference").arg(column),
                                                ado::adCmdText, m_db->connection());
    const QVariant read = rs->Fields(0).Value();
    // The default locale is shared by the whole process, so it goes back before the comparisons,
    // which can leave the function early.
    QLocale::setDefault(QLocale::c());
    // Engines may return a number in a different integer type, so whole numbers are compared by
    // their digits: 12 gives the same text in 32 and 64 bits. Decimals are compared as doubles,
    // and null needs its own branch because toString would make it equal to an empty text.
    if (stored.isNull())
        QVERIFY(read.isNull());
    else if (stored.typeId() == QMetaType::Double)
        QCOMPARE(read.toDouble(), stored.toDouble());
    else
        QCOMPARE(read.toString(), stored.toString());
}

// A value passed beside the criteria is bound to the question mark and not pasted into the
// statement, so a quote or backslash in it needs no doubling. Pasted between quotes, O'Brien would
// end the text after the O.
void tst_clsTable::boundCriteria()
{
    QVERIFY(m_db->exec({QStringLiteral("insert into tblDossierReference (Description) values ('O''Brien\\x')"),
                        QStringLiteral("insert into tblDossierReference (Description) values ('other')")}));
    RecordsetPtr rs = modData::fncOpenRecordset(QStringLiteral("select Description from tblDossierReference"),
                                                ado::adCmdText, m_db->connection());
    // MySQL by default reads a backslash in a literal as an escape and keeps O'Brienx; an engine
    // without that rule keeps O'Brien\x. Searching for the text as it was stored gives the same
    // test on both.
    const QString typed = rs->Fields(0).Value().toString();
    clsTable table;
    table.setDbConnection(m_db->connection());
    table.setTableName(QStringLiteral("tblDossierReference"));
    table.setCriteria(QStringLiteral("Description = ?"), {typed});
    QVERIFY(table.OpenDbConnection());
    // One of the two rows must match. A count of 2 would mean the criteria had no effect.
    QCOMPARE(table.RecordCount(), 1);
    QCOMPARE(table.GetField(QStringLiteral("Description")).toString(), typed);
}

// A text longer than its column is refused with a message the user can
// act on; what was typed stays in the row, and the row's other changes
// are written once the text fits.
void tst_clsTable::textLongerThanItsColumn()
{
    QVERIFY(m_db->exec({QStringLiteral("insert into tblDossierReference (Label, Amount) values ('old', 1)")}));
    clsTable table;
    table.setDbConnection(m_db->connection());
    table.setPromptService(m_prompts.get());
    table.setTableName(QStringLiteral("tblDossierReference"));
    QVERIFY(table.OpenDbConnection());
    QCOMPARE(table.GetFieldLength(QStringLiteral("Label")).toInt(), 50);

    // One character over the 50 of Label. These are named variables because SetField can write
    // back into what it is given.
    QVariant tooLong = QString(51, QLatin1Char('x'));
    QVariant amount = QStringLiteral("5");
    table.SetField(QStringLiteral("Label"), tooLong);
    table.SetField(QStringLiteral("Amount"), amount);
    QVERIFY(!table.UpdateCurrentRow());
    QCOMPARE(table.lastError().number, qint32(ado::adErrDataOverflow));
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.contains(QStringLiteral("Label")));
    QCOMPARE(table.GetField(QStringLiteral("Label")).toString(), tooLong.toString());
    // The refused save must write nothing at all: Amount would have fitted, but it still holds 1
    // in the database.
    QCOMPARE(countRows(QStringLiteral("select count(*) from tblDossierReference where Label = 'old' and Amount = 1")), 1);

    QVariant fits = QString(50, QLatin1Char('x'));
    // Only Label is set again. Amount has to come along from the earlier SetField, so the row ends
    // with 5 and not 1.
    table.SetField(QStringLiteral("Label"), fits);
    QVERIFY2(table.UpdateCurrentRow(), qPrintable(table.lastError().text()));
    QCOMPARE(countRows(QStringLiteral("select count(*) from tblDossierReference where Label = '%1' and Amount = 5")
                           .arg(fits.toString())),
             1);
}

// The tables differ in the column that carries the new row's marker and in the column that gets a
// copy of its key. The fields table has neither a GUID nor a stable id, so its description holds
// the marker and the stable name stays empty, which means no copy is made.
void tst_clsTable::saveNewRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("guidField");
    QTest::addColumn<QString>("stableField");
    QTest::newRow("dossier types") << QStringLiteral("tblDossierTypes") << QStringLiteral("TypeGuid")
                                   << QStringLiteral("TypeId");
    QTest::newRow("dossier tabs") << QStringLiteral("tblDossierTabs") << QStringLiteral("TabGuid")
                                  << QStringLiteral("TabId");
    QTest::newRow("dossiers") << QStringLiteral("tblDossierReference") << QStringLiteral("RefGuid")
                              << QStringLiteral("RefId");
    QTest::newRow("dossier tab rows") << QStringLiteral("tblDossierRefTabs") << QStringLiteral("RefTabGuid")
                                      << QStringLiteral("RefTabId");
    QTest::newRow("fields, marker in the description")
        << QStringLiteral("tblDossierFields") << QStringLiteral("FieldDescription") << QString();
}

// Follows one insert from the marker to the caller's next write, with an object that was given a
// table name but never opened.
void tst_clsTable::saveNewRow()
{
    QFETCH(QString, table);
    QFETCH(QString, guidField);
    QFETCH(QString, stableField);
    // Rows already there, so that the new key is not 1 by accident.
    QVERIFY(m_db->exec({QStringLiteral("insert into %1 (%2) values ('x')").arg(table, guidField),
                        QStringLiteral("insert into %1 (%2) values ('y')").arg(table, guidField)}));
    clsTable t;
    t.setDbConnection(m_db->connection());
    t.setPromptService(m_prompts.get());
    t.setTableName(table);
    // No key can be -5, so the check below shows that SaveNewRow filled it in. The two rows above
    // took keys 1 and 2, which makes the new one 3.
    qint32 id = -5;
    QVERIFY(t.SaveNewRow(QStringLiteral("Id"), guidField, id, stableField));
    QCOMPARE(id, 3);
    // The new row becomes the object's row; the object was never opened, so
    // it still answers as not connected.
    QVERIFY(!t.Connected());
    QCOMPARE(t.GetField(QStringLiteral("Id")).toInt(), id);
    const QString marker = t.GetField(guidField).toString();
    // The marker is a GUID in braces with upper-case hexadecimal digits: 36 characters between the
    // braces, hyphens included. It is still in the column when SaveNewRow returns.
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(marker).hasMatch());
    if (!stableField.isEmpty())
        QCOMPARE(t.GetField(stableField).toInt(), id);

    // The caller goes on writing into the same new row.
    if (table == QLatin1String("tblDossierFields")) {
        // In the fields table the marker sits where the user's text belongs, so the caller has to
        // write over it. The update must reach the inserted row itself, and the count of 3 below
        // shows that it added no other.
        QVariant text = QStringLiteral("real text");
        t.SetField(guidField, text);
        QVERIFY(t.UpdateCurrentRow());
        QCOMPARE(countRows(QStringLiteral("select count(*) from tblDossierFields where Id = %1").arg(id)), 1);
        QCOMPARE(t.GetField(guidField).toString(), QStringLiteral("real text"));
    }
    QCOMPARE(countRows(QStringLiteral("select count(*) from %1").arg(table)), 3);
    QVERIFY(m_prompts->shown().isEmpty());
}

// The existing row takes key 1 and holds RefId 2. The new row then gets key 2, and copying that
// into RefId breaks the unique index. After the failure the insert has to be gone too, and the
// user gets one message with just an OK button.
void tst_clsTable::saveNewRowFailureLeavesNoRow()
{
    // The stable id must be unique; a row already holding the id the new
    // row will get makes the copy of the key fail after the insert.
    QVERIFY(m_db->exec({QStringLiteral("CREATE UNIQUE INDEX uqRefId ON tblDossierReference (RefId)"),
                        QStringLiteral("insert into tblDossierReference (RefGuid, RefId) values ('old', 2)")}));
    clsTable t;
    t.setDbConnection(m_db->connection());
    t.setPromptService(m_prompts.get());
    t.setTableName(QStringLiteral("tblDossierReference"));
    qint32 id = -5;
    QVERIFY(!t.SaveNewRow(QStringLiteral("Id"), QStringLiteral("RefGuid"), id, QStringLiteral("RefId")));
    // The caller's variable is left alone on failure, so it never holds the key of a row that no
    // longer exists.
    QCOMPARE(id, -5);
    QCOMPARE(countRows(QStringLiteral("select count(*) from tblDossierReference")), 1);
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().style, int(prompt::OkOnly));
}

// Here the insert itself fails, on a column the table does not have. This is the form of
// SaveNewRow without a variable for the new key.
void tst_clsTable::saveNewRowInsertRefused()
{
    clsTable t;
    t.setDbConnection(m_db->connection());
    t.setPromptService(m_prompts.get());
    t.setTableName(QStringLiteral("tblDossierReference"));
    QVERIFY(t.OpenDbConnection());
    // A failed insert must leave the object on the recordset it had. The pointers are compared, so
    // a new recordset with the same rows would not do.
    const RecordsetPtr before = t.RecordSet();
    QVERIFY(!t.SaveNewRow(QStringLiteral("Id"), QStringLiteral("NoSuchColumn"), QStringLiteral("RefId")));
    QCOMPARE(t.RecordSet(), before);
    QCOMPARE(countRows(QStringLiteral("select count(*) from tblDossierReference")), 0);
    QCOMPARE(m_prompts->shown().size(), 1);
    // The message ends with the error number, and lastError keeps that same number for the caller.
    QVERIFY(m_prompts->shown().first().text.endsWith(QString::number(t.lastError().number)));

    // A table without a prompt service keeps the failure for its caller
    // and says nothing itself.
    clsTable quiet;
    quiet.setDbConnection(m_db->connection());
    quiet.setTableName(QStringLiteral("tblDossierReference"));
    QVERIFY(!quiet.SaveNewRow(QStringLiteral("Id"), QStringLiteral("NoSuchColumn"), QStringLiteral("RefId")));
    QCOMPARE(quiet.lastError().number, t.lastError().number);
    // Still the one message from the first table: the second failure added none.
    QCOMPARE(m_prompts->shown().size(), 1);
}

// Two objects read the same row before either writes, as two users would. The second write must
// fail, because the row no longer holds what that object read, and the first user's text must not
// be overwritten unnoticed.
void tst_clsTable::updateConflict()
{
    QVERIFY(m_db->exec({QStringLiteral("insert into tblDossierReference (Description) values ('one')")}));
    // Opening is a step apart from writing, so that both tables can hold the row before the first
    // one saves.
    auto open = [this](clsTable &t) {
        t.setDbConnection(m_db->connection());
        t.setPromptService(m_prompts.get());
        t.setTableName(QStringLiteral("tblDossierReference"));
        t.OpenDbConnection();
    };
    clsTable first;
    clsTable second;
    open(first);
    open(second);
    QVariant mine = QStringLiteral("mine");
    QVariant theirs = QStringLiteral("theirs");
    first.SetField(QStringLiteral("Description"), mine);
    QVERIFY(first.UpdateCurrentRow());
    second.SetField(QStringLiteral("Description"), theirs);
    QVERIFY(!second.UpdateCurrentRow());
    QVERIFY(second.lastError().isConflict());
    // A prompt service is set, yet a conflict shows no message, unlike a text that is too long:
    // the caller sees it through isConflict and decides.
    QVERIFY(m_prompts->shown().isEmpty());

    // A row deleted by another user since it was read is the same conflict.
    clsTable third;
    // Opened after the first save, so it starts from the current row and the conflict can only
    // come from the delete that follows.
    open(third);
    QVERIFY(m_db->exec({QStringLiteral("delete from tblDossierReference")}));
    third.SetField(QStringLiteral("Description"), theirs);
    QVERIFY(!third.UpdateCurrentRow());
    QVERIFY(third.lastError().isConflict());
    QVERIFY(m_prompts->shown().isEmpty());
}

// The last column names the link table that must lose its entry; empty means that no link table
// may be touched. The name in capitals shows that the link table is found whatever the case of the
// table name.
void tst_clsTable::deleteWithUplinks_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("linkColumn");
    QTest::addColumn<QString>("uplinkTable");
    QTest::newRow("dossier tab row") << QStringLiteral("tblDossierRefTabs") << QStringLiteral("RefTabId")
                                     << QStringLiteral("tblDossierRefTabsUpLink");
    QTest::newRow("dossier, name in other case") << QStringLiteral("TBLDOSSIERREFERENCE") << QStringLiteral("RefId")
                                                 << QStringLiteral("tblDossierReferenceUpLink");
    QTest::newRow("other table deletes only the row") << QStringLiteral("tblDossierTabs") << QStringLiteral("TabId")
                                                      << QString();
}

// Deletes the row with stable id 17 and checks that its links go with it and that nothing else
// does.
void tst_clsTable::deleteWithUplinks()
{
    QFETCH(QString, table);
    QFETCH(QString, linkColumn);
    QFETCH(QString, uplinkTable);
    // The rows get keys 1 and 2 but stable ids 17 and 18, so links looked up by the key would not
    // be found. Both link tables hold both numbers, which shows up a delete in the wrong table or
    // of the wrong link.
    QVERIFY(m_db->exec({QStringLiteral("insert into %1 (%2) values (17)").arg(table, linkColumn),
                        QStringLiteral("insert into %1 (%2) values (18)").arg(table, linkColumn),
                        QStringLiteral("insert into tblDossierRefTabsUpLink (ServerRefId) values (17)"),
                        QStringLiteral("insert into tblDossierRefTabsUpLink (ServerRefId) values (18)"),
                        QStringLiteral("insert into tblDossierReferenceUpLink (ServerRefId) values (17)"),
                        QStringLiteral("insert into tblDossierReferenceUpLink (ServerRefId) values (18)")}));
    clsTable t;
    t.setDbConnection(m_db->connection());
    t.setTableName(table);
    t.setCriteria(linkColumn + QStringLiteral(" = 17"));
    QVERIFY(t.OpenDbConnection());
    QVERIFY2(t.DeleteCurrentRow(), qPrintable(t.lastError().text()));
    QCOMPARE(countRows(QStringLiteral("select count(*) from %1").arg(table)), 1);
    // Two links in each of two tables make 4. One goes with a dossier or a dossier tab row,
    // leaving 3; for another table all 4 stay, although a link numbered 17 exists.
    const int linksLeft = uplinkTable.isEmpty() ? 4 : 3;
    QCOMPARE(countRows(QStringLiteral("select count(*) from tblDossierRefTabsUpLink")) +
                 countRows(QStringLiteral("select count(*) from tblDossierReferenceUpLink")),
             linksLeft);
    // The total of 3 would also fit if the wrong link had gone, so the link with 17 is looked for
    // in its own table.
    if (!uplinkTable.isEmpty())
        QCOMPARE(countRows(QStringLiteral("select count(*) from %1 where ServerRefId = 17").arg(uplinkTable)), 0);
}

void tst_clsTable::deleteFailsWithItsUplinks()
{
    // Without its link table the row must stay: a dossier row deleted while
    // its links survive would leave them pointing at nothing.
    QVERIFY(m_db->exec({QStringLiteral("insert into tblDossierRefTabs (RefTabId) values (17)"),
                        QStringLiteral("DROP TABLE tblDossierRefTabsUpLink")}));
    clsTable t;
    t.setDbConnection(m_db->connection());
    t.setTableName(QStringLiteral("tblDossierRefTabs"));
    QVERIFY(t.OpenDbConnection());
    // The call reports the failure and lastError keeps the reason. The count below only asks that
    // the row is still there, whether it was never deleted or was put back.
    QVERIFY(!t.DeleteCurrentRow());
    QVERIFY(t.lastError().isError());
    QCOMPARE(countRows(QStringLiteral("select count(*) from tblDossierRefTabs")), 1);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the code moc
// generates for it has to be included after it.
ARCHIVON_TEST_APPLESS_MAIN(tst_clsTable)
#include "tst_clsTable.moc"
