#include "CoverSheet.h"
#include "DossierRecords.h"
#include "DossierTypeFixture.h"
#include "PostboxDossier.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDossierType.h"

#include <QTest>

// A dossier put into a postbox by the number it shows: a type keyed by a
// command's key (DossierId) and a type keyed by a field of its cover sheet
// (its number in that field, the key columns empty) share a number.
class tst_PostboxDossier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void byTheNumberShown_data();
    void byTheNumberShown();

private:
    // A dossier of the type with a key field, made as its window makes one.
    qint32 madeOnItsSheet(const QString &number, const QString &name);

    std::unique_ptr<TestDatabase> m_db;
    QMap<QString, qint32> m_ids;
};

void tst_PostboxDossier::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    const DbConnection c = m_db->connection();

    clsDossierType relatie;
    QVERIFY2(makeDossierType(c, {QStringLiteral("Relatie"), QStringLiteral("Relaties"), {{"Naam", 0, 1, 1}}, {}, false},
                             relatie, &why),
             qPrintable(why));
    const DossierRecords records(c);
    qint32 refId = 0;
    DbError error;
    QCOMPARE(records.create(relatie, {QStringLiteral("1001"), {QStringLiteral("De Vries")}, QString(), true}, nullptr,
                            DossierRecords::TabOrder::OwnOrder, refId, nullptr, &error),
             0);
    m_ids.insert(QStringLiteral("1001 Relatie"), refId);

    clsDossierType klant;
    QVERIFY2(makeDossierType(c,
                             {QStringLiteral("Klant Type"),
                              QStringLiteral("Klanten"),
                              {{"Naam", 0, 1, 2}, {"Klantnummer", 1, 1, 1}},
                              {},
                              false},
                             klant, &why),
             qPrintable(why));
    m_ids.insert(QStringLiteral("1001 Klant Type"), madeOnItsSheet(QStringLiteral("1001"), QStringLiteral("Jansen")));
    m_ids.insert(QStringLiteral("1002 Klant Type"), madeOnItsSheet(QStringLiteral("1002"), QStringLiteral("Bakker")));
    m_ids.insert(QStringLiteral("K-7 Klant Type"), madeOnItsSheet(QStringLiteral("K-7"), QStringLiteral("Visser")));
    // Deleted: its type negated.
    const qint32 gone = madeOnItsSheet(QStringLiteral("1003"), QStringLiteral("Weg"));
    QVERIFY(!dbExecute(c, QStringLiteral("update tblDossierReference set DossierType = -DossierType where RefId = ?"),
                       {gone})
                 .isError());
    // Made on its sheet, its number is in the field and in the key.
    QCOMPARE(scalar(c, QStringLiteral("select DossierId from tblDossierReference where RefId = ?"),
                    {m_ids.value(QStringLiteral("1002 Klant Type"))})
                 .toInt(),
             1002);
    // As the sheet left it before it wrote the key columns: the number in
    // the field alone, where the postbox finds it too.
    QVERIFY(!dbExecute(c, QStringLiteral("update tblDossierReference set DossierId = null, DossierIdText = null "
                                         "where RefId = ?"),
                       {m_ids.value(QStringLiteral("K-7 Klant Type"))})
                 .isError());
}

void tst_PostboxDossier::cleanupTestCase()
{
    m_db.reset();
}

qint32 tst_PostboxDossier::madeOnItsSheet(const QString &number, const QString &name)
{
    ScriptedPrompts prompts;
    CoverSheet sheet(prompts);
    sheet.setDbConnection(m_db->connection());
    sheet.setDossierType(QStringLiteral("Klant Type"));
    if (!sheet.AddNew())
        return 0;
    sheet.setValue(1, name);
    sheet.setValue(2, number);
    if (!sheet.fncSave())
        return 0;
    const qint32 refId = sheet.Id();
    (void)sheet.CloseObject(0, QString());
    return refId;
}

void tst_PostboxDossier::byTheNumberShown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer"); // the type chosen when asked; null: not asked
    QTest::addColumn<QString>("found");  // the key of m_ids, or empty for none
    QTest::addColumn<QString>("description");

    QTest::newRow("a number of two types, the field's one chosen")
        << "1001" << "Klanten" << "1001 Klant Type" << "1001 Jansen";
    QTest::newRow("a number of two types, the key's one chosen") << "1001" << "Relaties" << "1001 Relatie" << "De Vries";
    QTest::newRow("a number only a key field holds") << "1002" << QString() << "1002 Klant Type" << "1002 Bakker";
    QTest::newRow("a key field's text, with blanks around it") << " K-7 " << QString() << "K-7 Klant Type" << "K-7 Visser";
    QTest::newRow("a deleted dossier") << "1003" << QString() << "" << "";
    QTest::newRow("a number nobody has") << "4711" << QString() << "" << "";
}

void tst_PostboxDossier::byTheNumberShown()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, found);
    QFETCH(QString, description);
    ScriptedPrompts prompts;
    if (!answer.isNull())
        prompts.typeNext(answer);
    qint32 refId = 0;
    QString type;
    QString shown;
    QString why;
    const PostboxDossier::Found result =
        PostboxDossier::fncFindDossier(m_db->connection(), typed, refId, type, shown, why, prompts);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(prompts.asked().size(), answer.isNull() ? 0 : 1);
    if (found.isEmpty()) {
        QCOMPARE(int(result), int(PostboxDossier::No));
        return;
    }
    QCOMPARE(int(result), int(PostboxDossier::Yes));
    QCOMPARE(refId, m_ids.value(found));
    QCOMPARE(type, found.section(QLatin1Char(' '), 1));
    QCOMPARE(shown, description);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_PostboxDossier)
#include "tst_PostboxDossier.moc"
