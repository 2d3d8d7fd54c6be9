#include "ArchivonDocumentStore.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "clsSettings.h"
#include "ctrlTorMail.h"

#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

class tst_ctrlTorMail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void droppedFilesAreStoredWhereTheyFall();
    void pickedDocumentsGoOutAsCopies();

private:
    std::unique_ptr<ctrlTorMail> openControl(const QString &key);
    QString file(const QString &name, const QByteArray &content);

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_folder;
    ArchivonDocumentStore m_store;
    ScriptedPrompts m_prompts;
};

void tst_ctrlTorMail::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_folder.filePath(QStringLiteral("store"))));
}

QString tst_ctrlTorMail::file(const QString &name, const QByteArray &content)
{
    const QString path = m_folder.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        return {};
    return path;
}

std::unique_ptr<ctrlTorMail> tst_ctrlTorMail::openControl(const QString &key)
{
    auto control = std::make_unique<ctrlTorMail>();
    DocumentView *view = control->DocumentObject();
    view->setDocumentStore(&m_store);
    view->setDbConnection(m_db->connection());
    if (view->OpenOrCreate(key, QStringLiteral("Documenten van Jansen"), {}, {}, {}) != 0)
        return nullptr;
    control->resize(500, 300);
    control->show();
    return control;
}

void tst_ctrlTorMail::droppedFilesAreStoredWhereTheyFall()
{
    auto control = openControl(QStringLiteral("Klant;TabId;2001"));
    QVERIFY(control);
    DocumentView *view = control->DocumentObject();
    m_prompts.typeNext(QStringLiteral("Post"));
    control->documents()->cmdNewFolder()->click();
    QTreeWidget *tree = control->documents()->tvwItems();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QSignalSpy changed(control.get(), &ctrlTorMail::EvChanged);

    const QString letter = file(QStringLiteral("Brief.pdf"), "%PDF brief");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(letter), QUrl(QStringLiteral("https://example.nl/x.pdf")),
                  QUrl::fromLocalFile(m_folder.path())});
    const QPoint onFolder = tree->visualItemRect(tree->topLevelItem(0)).center();
    QDragEnterEvent enter(onFolder, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(onFolder, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);

    // Only the local file goes in, into the folder it fell on.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(view->items().size(), 1);
    QCOMPARE(view->items().first().children.size(), 1);
    QCOMPARE(view->items().first().children.first().description, QStringLiteral("Brief"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(1), QStringLiteral("pdf"));

    // Nothing is taken while no tab is shown.
    view->CloseObject();
    QDragEnterEvent closed(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &closed);
    QVERIFY(!closed.isAccepted());
}

void tst_ctrlTorMail::pickedDocumentsGoOutAsCopies()
{
    auto control = openControl(QStringLiteral("Klant;TabId;2002"));
    QVERIFY(control);
    DocumentView *view = control->DocumentObject();
    QCOMPARE(view->AddFiles({file(QStringLiteral("Offerte.pdf"), "offerte"), file(QStringLiteral("Nota.pdf"), "nota")}), 0);
    QSignalSpy picked(control.get(), &ctrlTorMail::EvPickedFiles);
    QSignalSpy ended(control.get(), &ctrlTorMail::EvPickEnded);

    control->setPickMode(ctrlTorMail::kPickForMail);
    control->setBrowseMode(false);
    QTreeWidget *tree = control->documents()->tvwItems();
    QVERIFY(control->documents()->cmdPickOk()->isVisible());
    QCOMPARE(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
    tree->topLevelItem(1)->setCheckState(0, Qt::Checked);
    control->documents()->cmdPickOk()->click();
    QCOMPARE(picked.count(), 1);
    const QStringList files = picked.first().first().toStringList();
    QCOMPARE(files.size(), 1);
    QCOMPARE(QFileInfo(files.first()).fileName(), QStringLiteral("Nota.pdf"));
    QVERIFY(QFile::remove(files.first()));
    QVERIFY(QFileInfo(view->fncFileOf(view->items().at(1))).isFile());

    control->documents()->cmdPickCancel()->click();
    QCOMPARE(ended.count(), 1);
    control->setBrowseMode(true);
    QVERIFY(!control->documents()->cmdPickOk()->isVisible());
    QCOMPARE(tree->topLevelItem(0)->data(0, Qt::CheckStateRole), QVariant());
}

QTEST_MAIN(tst_ctrlTorMail)
#include "tst_ctrlTorMail.moc"
