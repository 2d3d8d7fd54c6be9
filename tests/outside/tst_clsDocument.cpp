/*
 * Checks that a document row is found by its key or by its stable id, and that its fields and the
 * storage path come back ready for use. Each test that needs data makes a database of its own,
 * brings it to the current schema and fills it, so no test sees another's rows. The last test
 * needs no database: it checks only the answer and the message of a forward request.
 */
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDocument.h"
#include "clsForwardDossier.h"
#include "clsSettings.h"

#include <QTest>

class tst_clsDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void select_data();
    void select();
    void documentPath();
    void forwardingIsNotAvailable();
};

void tst_clsDocument::select_data()
{
    QTest::addColumn<bool>("byDocId");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("description");
    // The copied row has a key of its own but kept its stable id.
    QTest::newRow("by key") << false << 2 << true << "copied";
    // Number 2 is the key of one row and the stable id of the other, so a search in the wrong
    // column returns the other description and fails.
    QTest::newRow("by stable id") << true << 2 << true << "original";
    QTest::newRow("by stable id of the copy") << true << 40 << true << "copied";
    QTest::newRow("no such key") << false << 99 << false << "";
}

void tst_clsDocument::select()
{
    QFETCH(bool, byDocId);
    QFETCH(int, id);
    QFETCH(bool, found);
    QFETCH(QString, description);
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    QVERIFY(db->exec({QStringLiteral("insert into tblDocument (Id, DocId, Type, InsertDate, Description) values (1, 2, 'pdf', 20240131, 'original')"),
                      QStringLiteral("insert into tblDocument (Id, DocId, Type, InsertDate, Description) values (2, 40, ' tif ', 20240201, 'copied')")}));
    clsDocument document;
    document.setDbConnection(db->connection());
    if (byDocId)
        document.setDocId(id);
    else
        document.setId(id);
    // SelectDocument answers 0 for a row found. For key 99 it answers something else, and the
    // ReadRecord that follows must still leave Eof true and the description empty.
    QCOMPARE(document.SelectDocument() == 0, found);
    document.ReadRecord();
    QCOMPARE(document.Eof(), !found);
    QCOMPARE(document.Description(), description);
    if (found && description == QLatin1String("copied")) {
        QCOMPARE(document.DocId(), 40);
        // The type was stored as ' tif ' with blanks and comes back trimmed; the insert date
        // 20240201 becomes the folder name.
        QCOMPARE(document.DocType(), QStringLiteral("tif"));
        QCOMPARE(document.Folder(), QStringLiteral("20240201"));
    }
}

void tst_clsDocument::documentPath()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    clsDocument document;
    document.setDbConnection(db->connection());
    QCOMPARE(document.DocumentPath(), QString());
    clsSettings settings;
    settings.setDbConnection(db->connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), QStringLiteral("/srv/store")));
    // The empty answer above was not kept, or the new setting would not show here. A slash is
    // added to the stored path.
    QCOMPARE(document.DocumentPath(), QStringLiteral("/srv/store/"));
    // Once read, the path is kept: the setting is not read again.
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), QStringLiteral("/elsewhere/")));
    QCOMPARE(document.DocumentPath(), QStringLiteral("/srv/store/"));
    // A path set by the caller replaces the kept one and gets no slash.
    document.setDocumentPath(QStringLiteral("/given"));
    QCOMPARE(document.DocumentPath(), QStringLiteral("/given"));
}

void tst_clsDocument::forwardingIsNotAvailable()
{
    ScriptedPrompts prompts;
    clsForwardDossier forward(prompts);
    QCOMPARE(forward.Forward(QStringLiteral("12")), clsForwardDossier::kNotAvailable);
    QCOMPARE(prompts.shown().size(), 1);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_clsDocument)
#include "tst_clsDocument.moc"
