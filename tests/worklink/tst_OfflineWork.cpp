#include "OfflineOffice.h"
#include "OfflineWork.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

// What was made away from the office is found in the local database by its
// GUIDs and comes home into the shared office (the engine under test) by
// the import, its files byte for byte into the shared store, once; a
// document whose number the office gave another comes under a new one;
// what cannot come (a dossier changed on both sides, a file of the
// document's name with other bytes) is named and stays where it is.
class tst_OfflineWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void findsOnlyWhatWasMadeOffline();
    void bringsHomeOnce();
    void conflictIsNamed_data();
    void conflictIsNamed();
    void takenNumberComesHomeRenumbered_data();
    void takenNumberComesHomeRenumbered();

private:
    qint64 count(const DbConnection &connection, const QString &sql, const QVariantList &values = {})
    {
        return scalar(connection, sql, values).toLongLong();
    }

    std::unique_ptr<TestDatabase> m_shared;
    std::unique_ptr<QTemporaryDir> m_dir;
    DbConnection m_local;
    QString m_sharedStore;
    QString m_localStore;
};

void tst_OfflineWork::init()
{
    ARCHIVON_TEST_DATABASE(db);
    m_shared = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
    m_sharedStore = m_dir->filePath(QStringLiteral("office store"));
    m_localStore = m_dir->filePath(QStringLiteral("local store"));
    QVERIFY(QDir().mkpath(m_sharedStore));
    QString why;
    m_local = offlineoffice::makeOffice(m_shared->connection(), m_sharedStore, m_dir->filePath(QStringLiteral("local.db")),
                                        m_localStore, &why);
    QVERIFY2(!m_local.isNull(), qPrintable(why));
}

void tst_OfflineWork::cleanup()
{
    m_local.close();
    m_local = {};
    m_shared.reset();
    m_dir.reset();
}

void tst_OfflineWork::findsOnlyWhatWasMadeOffline()
{
    // A copy of the office holds nothing of its own.
    OfflineWork::Found found = OfflineWork::fncFind(m_local, m_shared->connection());
    QVERIFY2(found.isEmpty(), qPrintable(found.lines(nullptr).join(QLatin1Char('\n'))));

    QString why;
    QVERIFY2(offlineoffice::workOffline(m_local, m_localStore, &why), qPrintable(why));
    found = OfflineWork::fncFind(m_local, m_shared->connection());
    QCOMPARE(found.dossiers.size(), 1);
    QCOMPARE(found.dossiers.first().description, offlineoffice::kDossier);
    QCOMPARE(found.documents.size(), 1);
    QCOMPARE(found.documents.first().description, offlineoffice::kDocument);
    QVERIFY(found.changed.isEmpty());
    QVERIFY(found.tabsIn.isEmpty());
    const QString lines = found.lines(nullptr).join(QLatin1Char('\n'));
    QVERIFY2(lines.contains(offlineoffice::kDossier) && lines.contains(offlineoffice::kDocument), qPrintable(lines));
}

void tst_OfflineWork::bringsHomeOnce()
{
    QString why;
    QVERIFY2(offlineoffice::workOffline(m_local, m_localStore, &why), qPrintable(why));
    const DbConnection shared = m_shared->connection();
    const qint64 dossiersBefore = count(shared, QStringLiteral("select count(*) from tblDossierReference"));

    const OfflineWork::Brought brought = OfflineWork::fncBringHome(m_local, shared, nullptr);
    QVERIFY2(brought.complete, qPrintable(brought.notHome.join(QLatin1Char('\n'))));
    QCOMPARE(brought.filesCopied, 1);
    QVERIFY2(brought.lines.join(QLatin1Char('\n')).contains(QLatin1String("tblDossierReference, 1 gekopieerd")),
             qPrintable(brought.lines.join(QLatin1Char('\n'))));
    // The dossier, its tab and its document are in the office, the document
    // reachable from the dossier's tab through its tree.
    QCOMPARE(count(shared, QStringLiteral("select count(*) from tblDossierReference")), dossiersBefore + 1);
    const QVariant refId =
        scalar(shared, QStringLiteral("select RefId from tblDossierReference where DossierIdText = ?"), {offlineoffice::kDossierKey});
    QVERIFY(refId.isValid() && !refId.isNull());
    const QVariant tabId =
        scalar(shared, QStringLiteral("select RefTabId from tblDossierRefTabs where DossierReferenceId = ?"), {refId});
    QVERIFY(tabId.isValid() && !tabId.isNull());
    QCOMPARE(count(shared,
                   QStringLiteral("select count(*) from tblDossierDbRelation b "
                                  "inner join tblDossierRelations r on r.DossierId = b.DbRelId "
                                  "inner join tblTree t on t.TreeId = r.TreeId "
                                  "inner join tblTreeItem i on i.ParentId = t.TopItemId "
                                  "inner join tblDocument d on d.DocId = i.ItemId "
                                  "where b.dbKey = ? and d.Description = ?"),
                   {QStringLiteral("KLANT;TabId;%1").arg(tabId.toLongLong()), offlineoffice::kDocument}),
             1);
    // Its file byte for byte in the office's store, and still in the local one.
    QCOMPARE(offlineoffice::readFile(QDir(m_sharedStore).filePath(offlineoffice::kDocumentFile)),
             offlineoffice::documentBytes());
    QCOMPARE(offlineoffice::readFile(QDir(m_localStore).filePath(offlineoffice::kDocumentFile)),
             offlineoffice::documentBytes());
    QVERIFY(OfflineWork::fncFind(m_local, shared).isEmpty());

    // Once: a second run finds nothing to bring and brings nothing.
    const OfflineWork::Brought again = OfflineWork::fncBringHome(m_local, shared, nullptr);
    QVERIFY2(again.complete, qPrintable(again.notHome.join(QLatin1Char('\n'))));
    QCOMPARE(again.filesCopied, 0);
    QVERIFY2(again.lines.isEmpty(), qPrintable(again.lines.join(QLatin1Char('\n'))));
    QCOMPARE(count(shared, QStringLiteral("select count(*) from tblDossierReference")), dossiersBefore + 1);
    QCOMPARE(count(shared, QStringLiteral("select count(*) from tblDocument where Description = ?"), {offlineoffice::kDocument}),
             1);
}

void tst_OfflineWork::conflictIsNamed_data()
{
    QTest::addColumn<QString>("conflict");
    QTest::addColumn<QString>("named");
    QTest::newRow("the same dossier changed at the office and offline") << "dossier" << "12 Jansen (onderweg)";
    QTest::newRow("a file of the offline document's name with other bytes at the office") << "file"
                                                                                         << offlineoffice::kDocument;
}

void tst_OfflineWork::conflictIsNamed()
{
    QFETCH(QString, conflict);
    QFETCH(QString, named);

    QString why;
    QVERIFY2(offlineoffice::workOffline(m_local, m_localStore, &why), qPrintable(why));
    const DbConnection shared = m_shared->connection();
    const QString officeFile = QDir(m_sharedStore).filePath(offlineoffice::kDocumentFile);
    if (conflict == QLatin1String("dossier")) {
        QVERIFY(!dbExecute(m_local, QStringLiteral("update tblDossierReference set Description = ? where RefId = 750"),
                           {named})
                     .isError());
        QVERIFY(!dbExecute(shared, QStringLiteral("update tblDossierReference set Description = ? where RefId = 750"),
                           {QStringLiteral("12 Jansen (kantoor)")})
                     .isError());
    } else {
        // No row of the office has the number, but its name holds a file.
        QVERIFY(offlineoffice::writeFile(officeFile, "van kantoor"));
    }
    const qint64 dossiersBefore = count(shared, QStringLiteral("select count(*) from tblDossierReference"));

    const OfflineWork::Brought brought = OfflineWork::fncBringHome(m_local, shared, nullptr);
    QVERIFY(!brought.complete);
    const QString notHome = brought.notHome.join(QLatin1Char('\n'));
    QVERIFY2(notHome.contains(named), qPrintable(notHome));
    // Neither side was dropped: the office keeps its own, the local
    // database and store keep theirs, and the next start offers it again.
    if (conflict == QLatin1String("dossier")) {
        QCOMPARE(scalar(shared, QStringLiteral("select Description from tblDossierReference where RefId = 750")).toString(),
                 QStringLiteral("12 Jansen (kantoor)"));
        QCOMPARE(scalar(m_local, QStringLiteral("select Description from tblDossierReference where RefId = 750")).toString(),
                 named);
        // What did not clash came home all the same.
        QCOMPARE(offlineoffice::readFile(officeFile), offlineoffice::documentBytes());
    } else {
        // The file is never overwritten, and no row was written.
        QCOMPARE(offlineoffice::readFile(officeFile), QByteArray("van kantoor"));
        QCOMPARE(count(shared, QStringLiteral("select count(*) from tblDocument where DocId = 903")), 0);
        QCOMPARE(count(shared, QStringLiteral("select count(*) from tblDossierReference")), dossiersBefore);
    }
    QCOMPARE(offlineoffice::readFile(QDir(m_localStore).filePath(offlineoffice::kDocumentFile)),
             offlineoffice::documentBytes());
    QVERIFY(!OfflineWork::fncFind(m_local, shared).isEmpty());
}

void tst_OfflineWork::takenNumberComesHomeRenumbered_data()
{
    QTest::addColumn<bool>("stoppedAfterFiles");
    QTest::newRow("brought home at once") << false;
    QTest::newRow("a run stopped once its file was in the store") << true;
}

void tst_OfflineWork::takenNumberComesHomeRenumbered()
{
    QFETCH(bool, stoppedAfterFiles);

    QString why;
    QVERIFY2(offlineoffice::workOffline(m_local, m_localStore, &why), qPrintable(why));
    const DbConnection shared = m_shared->connection();
    // The office stored a document of its own under the offline one's
    // number, on the same day, meanwhile.
    const QString officeGuid = importoffice::guid();
    QVERIFY(importoffice::insert(shared,
                                 {"tblDocument",
                                  {QStringLiteral("InsertedBy"), QStringLiteral("InsertDate"), QStringLiteral("Type"),
                                   QStringLiteral("Description"), QStringLiteral("DocId"), QStringLiteral("DocGuid")},
                                  {"piet", 20261218, "pdf", "Factuur kantoor", 903, officeGuid}},
                                 &why));
    const QString officeFile = QDir(m_sharedStore).filePath(offlineoffice::kDocumentFile);
    QVERIFY(offlineoffice::writeFile(officeFile, "van kantoor"));
    const qint64 documentsBefore = count(shared, QStringLiteral("select count(*) from tblDocument"));
    const QDir folder(QFileInfo(officeFile).path());
    const qsizetype filesBefore = folder.entryList(QDir::Files | QDir::Hidden).size();

    // The number the import gives it.
    qint64 newId = 0;
    {
        DatabaseImport plan(m_local, shared);
        QVERIFY(!plan.fncHoldSource().isError());
        QVERIFY(!plan.fncPlanKeys().isRefused());
        const QHash<qint64, qint64> renumbered = plan.fncRenumberedDocuments();
        QCOMPARE(renumbered.size(), 1);
        newId = renumbered.value(903);
    }
    QVERIFY2(newId > 903, qPrintable(QString::number(newId)));
    const QString homeFile = QDir(m_sharedStore).filePath(QStringLiteral("20261218/pdf/%1.pdf").arg(newId));
    if (stoppedAfterFiles) {
        // What a run killed between the files and the rows leaves.
        QVERIFY(offlineoffice::writeFile(homeFile, offlineoffice::documentBytes()));
    }

    const OfflineWork::Brought brought = OfflineWork::fncBringHome(m_local, shared, nullptr);
    QVERIFY2(brought.complete, qPrintable(brought.notHome.join(QLatin1Char('\n'))));
    QCOMPARE(brought.filesCopied, stoppedAfterFiles ? 0 : 1);
    const QString lines = brought.lines.join(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("903 > %1").arg(newId)), qPrintable(lines));
    // Under its new number, reachable from its dossier's tree, its file
    // byte for byte under the new number's name.
    QCOMPARE(scalar(shared, QStringLiteral("select DocId from tblDocument where Description = ?"), {offlineoffice::kDocument})
                 .toLongLong(),
             newId);
    QCOMPARE(count(shared, QStringLiteral("select count(*) from tblTreeItem where ItemId = ? and Description = ?"),
                   {newId, offlineoffice::kDocument}),
             1);
    QCOMPARE(offlineoffice::readFile(homeFile), offlineoffice::documentBytes());
    // The office's own document and file untouched.
    QCOMPARE(scalar(shared, QStringLiteral("select Description from tblDocument where DocId = 903")).toString(),
             QStringLiteral("Factuur kantoor"));
    QCOMPARE(scalar(shared, QStringLiteral("select DocGuid from tblDocument where DocId = 903")).toString(), officeGuid);
    QCOMPARE(offlineoffice::readFile(officeFile), QByteArray("van kantoor"));
    QVERIFY(OfflineWork::fncFind(m_local, shared).isEmpty());

    // Once: a second start brings nothing again.
    const OfflineWork::Brought again = OfflineWork::fncBringHome(m_local, shared, nullptr);
    QVERIFY2(again.complete, qPrintable(again.notHome.join(QLatin1Char('\n'))));
    QCOMPARE(again.filesCopied, 0);
    QVERIFY2(again.lines.isEmpty(), qPrintable(again.lines.join(QLatin1Char('\n'))));
    QCOMPARE(count(shared, QStringLiteral("select count(*) from tblDocument")), documentsBefore + 1);
    // One file more, and no temporary one left.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), filesBefore + 1);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_OfflineWork)
#include "tst_OfflineWork.moc"
