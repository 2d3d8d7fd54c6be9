#include "ArchivonDocs.h"
#include "DocChain.h"
#include "DocumentFixtures.h"
#include "ScriptedPrompts.h"
#include "SearchOffice.h"
#include "TestMain.h"
#include "ctlViewer.h"
#include "ctrlWodFiles.h"
#include "frmWodFiles.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTest>

// The window of documents that belong to no dossier shows the list's
// choices, shows a document, and removes rows after a move or a delete.
class tst_ctrlWodFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listShowMoveAndDelete();
};

void tst_ctrlWodFiles::listShowMoveAndDelete()
{
    SearchOffice office;
    QString why;
    QVERIFY2(office.open(&why), qPrintable(why));
    const DbConnection connection = office.connection();
    DocChain chain(connection, 0, 1);
    QStringList files;
    for (const QString &description : {QStringLiteral("Scan a"), QStringLiteral("Scan b"), QStringLiteral("Scan c")}) {
        const qint32 docId = chain.addDocument(QStringLiteral("tif"), 20050308, description);
        files << ArchivonDocs::fncBuildDocumentFileName(docId, QStringLiteral("tif"), QStringLiteral("20050308"),
                                                        connection, QString());
        QVERIFY(DocumentFixtures::writeTiff(files.last(), 2));
    }
    QVERIFY2(chain.ok(), qPrintable(chain.error()));

    ScriptedPrompts prompts;
    frmWodFiles window;
    window.setContext({.connection = connection});
    ctrlWodFiles &control = *window.findChild<ctrlWodFiles *>(QStringLiteral("ctrlWodFiles1"));
    QCOMPARE(control.findChild<QComboBox *>(QStringLiteral("cmbDates"))->currentText(), QStringLiteral("08-03-2005"));
    QCOMPARE(control.findChild<QComboBox *>(QStringLiteral("cmbTypes"))->currentText(), QStringLiteral("tif"));
    QCOMPARE(control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->count(), 3);
    QCOMPARE(control.panelText(2), QStringLiteral("Gekozen datum \"08-03-2005\""));

    control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->setCurrentRow(1);
    QCOMPARE(control.fncShowDocument(), 0);
    QCOMPARE(control.findChild<ctlViewer *>(QStringLiteral("ctlViewer"))->pageCount(), 2);
    QCOMPARE(control.panelText(1), QStringLiteral("Document \"Scan b\" getoond"));
    // A document whose file is gone is told by the viewer; the status line
    // does not say it was shown.
    QVERIFY(QFile::remove(files.at(2)));
    control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->setCurrentRow(2);
    QCOMPARE(control.fncShowDocument(), 0);
    QCOMPARE(control.panelText(1), QString());
    QCOMPARE(prompts.shown().size(), 1);
    prompts.clear();
    QVERIFY(DocumentFixtures::writeTiff(files.at(2), 2));

    // Two of three dragged out: a copy changes nothing, a move removes the
    // rows of the files that went.
    control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->item(0)->setSelected(true);
    control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->item(1)->setSelected(true);
    control.fncDragEnded(Qt::CopyAction);
    QCOMPARE(control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->count(), 3);
    QVERIFY(QFile::remove(files.at(0)) && QFile::remove(files.at(1)));
    control.fncDragEnded(Qt::MoveAction);
    QCOMPARE(control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->count(), 1);
    QCOMPARE(control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->item(0)->text(), QStringLiteral("Scan c"));

    // Deleting the last asks first, then empties all three lists.
    control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->item(0)->setSelected(true);
    prompts.answerNext(prompt::Yes);
    control.findChild<QAction *>(QStringLiteral("mnuDelete"))->trigger();
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(!QFile::exists(files.at(2)));
    QCOMPARE(control.findChild<QListWidget *>(QStringLiteral("lstFiles"))->count(), 0);
    QCOMPARE(control.findChild<QComboBox *>(QStringLiteral("cmbDates"))->count(), 0);
    QCOMPARE(control.panelText(1), QStringLiteral("Geen documenten meer aanwezig"));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_ctrlWodFiles)
#include "tst_ctrlWodFiles.moc"
