#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"
#include "clsField.h"

#include <QTest>

// A field is what its type's rows make of it: written as the settings
// window makes it, saved with its type and read back by the next program,
// on both engines. The carrier itself converts nothing; what goes wrong
// goes wrong on the way through the table.
class tst_clsField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void throughTheTable_data();
    void throughTheTable();
    void copiesStandApart();

private:
    std::unique_ptr<TestDatabase> m_db;
    int m_types = 0;
};

void tst_clsField::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
}

void tst_clsField::throughTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("position");   // Description: the place in the dossier's description, as text
    QTest::addColumn<int>("external");
    QTest::addColumn<QString>("nameRead");
    QTest::addColumn<QString>("positionRead");
    QTest::addColumn<int>("externalRead");

    QTest::newRow("blanks around the name are dropped") << "  Naam  " << "1" << 0 << "Naam" << "1" << 0;
    QTest::newRow("a leading zero is a number, not a text") << "Naam" << "02" << 0 << "Naam" << "2" << 0;
    QTest::newRow("blanks around the position") << "Naam" << " 3 " << 0 << "Naam" << "3" << 0;
    QTest::newRow("a position that is no number: not in the description")
        << "Naam" << "x" << 0 << "Naam" << "0" << 0;
    QTest::newRow("no position: not in the description") << "Naam" << "" << 0 << "Naam" << "0" << 0;
    QTest::newRow("the key field stays the key") << "Klantnummer" << "0" << 1 << "Klantnummer" << "0" << 1;
    QTest::newRow("accents and signs beyond Latin-1")
        << QStringLiteral("Zo\u00EB \u0132ssel \u20AC") << "1" << 0 << QStringLiteral("Zo\u00EB \u0132ssel \u20AC") << "1" << 0;
    QTest::newRow("a name of the column's full size")
        << QString(255, QChar(0x00E9)) << "1" << 0 << QString(255, QChar(0x00E9)) << "1" << 0;
}

void tst_clsField::throughTheTable()
{
    QFETCH(QString, name);
    QFETCH(QString, position);
    QFETCH(int, external);
    QFETCH(QString, nameRead);
    QFETCH(QString, positionRead);
    QFETCH(int, externalRead);
    QVERIFY(m_db);
    ScriptedPrompts prompts;
    const QString key = QStringLiteral("T%1").arg(++m_types);

    clsDossierType type;
    type.setDbConnection(m_db->connection());
    QCOMPARE(type.CreateType(key, key), 0);
    // The settings window's field: placed in its layout window, which no
    // column keeps.
    clsField &field = type.CreateField(1, name, external, 1, 0, QStringLiteral("number"));
    field.setDescription(position);
    field.setTop(120);
    field.setLeft(240);
    field.setHeight(315);
    field.setWidth(1500);
    QCOMPARE(type.UpdateCurrentType(), 0);

    clsDossierType loaded;
    loaded.setDbConnection(m_db->openAnother());
    QCOMPARE(loaded.GetType(key), 0);
    QCOMPARE(loaded.DossierFields().size(), 1);
    const clsField &read = loaded.DossierFields().first();
    QCOMPARE(read.FieldDescription(), nameRead);
    QCOMPARE(read.Description(), positionRead);
    QCOMPARE(read.FieldIsExternal(), externalRead);
    QCOMPARE(read.FieldIsIndex(), 1);
    QCOMPARE(read.Order(), 1);
    QCOMPARE(read.FieldType(), QStringLiteral("number"));
    QVERIFY(read.FieldId() > 0);
    QCOMPARE(loaded.DossierIdField(), externalRead == 1 ? nameRead : QString());
    // The layout window's placement starts anew.
    QCOMPARE(read.Top(), 0);
    QCOMPARE(read.Left(), 0);
    QCOMPARE(read.Height(), 0);
    QCOMPARE(read.Width(), 0);
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.shown().value(0).text));
}

// The settings window edits a copy of a type's field and keeps or drops
// it: the type's own field does not change with the copy.
void tst_clsField::copiesStandApart()
{
    clsField original;
    original.setFieldDescription(QStringLiteral("Naam"));
    original.setDescription(QStringLiteral("1"));
    original.setOrder(2);
    clsField copy = original;
    copy.setFieldDescription(QStringLiteral("Achternaam"));
    copy.setDescription(QStringLiteral("2"));
    copy.setOrder(3);
    QCOMPARE(original.FieldDescription(), QStringLiteral("Naam"));
    QCOMPARE(original.Description(), QStringLiteral("1"));
    QCOMPARE(original.Order(), 2);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_clsField)
#include "tst_clsField.moc"
