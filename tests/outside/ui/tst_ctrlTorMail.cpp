/*
 * Works ctrlTorMail and the ctrlCorrespondence panel inside it through drops, keys, buttons, menu
 * actions and the clipboard, then checks the items of the DocumentView and the rows of the tree.
 * Database, storage folder, document store and scripted prompts are shared by all the tests, so
 * each test opens tab keys of its own to start without documents. Answers to prompts have to be
 * queued before the action that asks for them. Rows are picked by description, so a renamed
 * document must be selected again under its new name.
 */
#include "ArchivonDocumentStore.h"
#include "DocumentRights.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsSettings.h"
#include "ctrlTorMail.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPoint>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QWidget>

class tst_ctrlTorMail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void droppedFilesAreStoredWhereTheyFall();
    void pickedDocumentsGoOutAsCopies();
    void keysAndMenuFollowTheRights();
    void cutAndPasteBetweenTwoDossiers();
    void pasteFilesCopiedElsewhere();
    void propertiesRenameAndNewWindow();

private:
    std::unique_ptr<ctrlTorMail> openControl(const QString &key);
    // Selects the rows of the items whose descriptions are given, with the
    // focus on the tree as a click leaves it.
    void select(ctrlTorMail &control, const QStringList &descriptions);
    QString file(const QString &name, const QByteArray &content);

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_folder;
    ArchivonDocumentStore m_store;
    // Not reset between tests: what was asked or shown in one test is still there in the next
    // until clear() is called.
    ScriptedPrompts m_prompts;
};

void tst_ctrlTorMail::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // The connection has to outlive this function, so the database moves into the member. From
    // here on db is empty and m_db must be used.
    m_db = std::move(db);
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    // The store lies inside m_folder, so it disappears with it; cutAndPasteBetweenTwoDossiers
    // recognises stored files by this path.
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_folder.filePath(QStringLiteral("store"))));
}

// Returns an empty path when the file can't be opened or is not written in full. A name used by an
// earlier test is truncated and written anew.
QString tst_ctrlTorMail::file(const QString &name, const QByteArray &content)
{
    const QString path = m_folder.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        return {};
    return path;
}

// Gives a null pointer when the tab can't be opened, which every caller checks first. The store
// and the connection are set before OpenOrCreate, which needs them to reach the tab's documents.
std::unique_ptr<ctrlTorMail> tst_ctrlTorMail::openControl(const QString &key)
{
    auto control = std::make_unique<ctrlTorMail>();
    DocumentView *view = control->DocumentObject();
    view->setDocumentStore(&m_store);
    view->setContext({.connection = m_db->connection()});
    if (view->OpenOrCreate(key, QStringLiteral("Documenten van Jansen"), {}, {}, {}) != 0)
        return nullptr;
    control->resize(500, 300);
    // The control has to be on screen: the tests ask buttons for isVisible, take row positions
    // from the tree and send keys to it.
    control->show();
    return control;
}

void tst_ctrlTorMail::droppedFilesAreStoredWhereTheyFall()
{
    auto control = openControl(QStringLiteral("Klant;TabId;2001"));
    QVERIFY(control);
    DocumentView *view = control->DocumentObject();
    // Queued before the click, because the button asks for the folder name while click() is still
    // running.
    m_prompts.typeNext(QStringLiteral("Post"));
    control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
        ->findChild<QPushButton *>(QStringLiteral("cmdNewFolder"))
        ->click();
    QTreeWidget *tree = control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                            ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    // Made after the folder was added, so only the drop is counted.
    QSignalSpy changed(control.get(), &ctrlTorMail::EvChanged);

    const QString letter = file(QStringLiteral("Brief.pdf"), "%PDF brief");
    QMimeData data;
    // Three kinds of URL in one drop: a local file, a web address and a local folder. Only the
    // first may be stored.
    data.setUrls({QUrl::fromLocalFile(letter), QUrl(QStringLiteral("https://example.nl/x.pdf")),
                  QUrl::fromLocalFile(m_folder.path())});
    // visualItemRect gives viewport coordinates, which is why the events below go to
    // tree->viewport() and not to the tree itself.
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
    // The file name is split over two columns: "Brief.pdf" gives the description "Brief" and the
    // type "pdf".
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
    // The files keep this order in the tree: row 0 is Offerte and row 1 is Nota, and the tests
    // below rely on it.
    QCOMPARE(view->AddFiles({file(QStringLiteral("Offerte.pdf"), "offerte"), file(QStringLiteral("Nota.pdf"), "nota")}), 0);
    QSignalSpy picked(control.get(), &ctrlTorMail::EvPickedFiles);
    QSignalSpy ended(control.get(), &ctrlTorMail::EvPickEnded);

    control->setPickMode(ctrlTorMail::kPickForMail);
    // Leaving browse mode is what shows the pick buttons and the check boxes; line by line the
    // rows start unchecked.
    control->setBrowseMode(false);
    QTreeWidget *tree = control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                            ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"));
    QVERIFY(control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                ->findChild<QPushButton *>(QStringLiteral("cmdPickOk"))
                ->isVisible());
    QCOMPARE(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
    tree->topLevelItem(1)->setCheckState(0, Qt::Checked);
    control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
        ->findChild<QPushButton *>(QStringLiteral("cmdPickOk"))
        ->click();
    QCOMPARE(picked.count(), 1);
    // The signal's first argument is the list of paths. Only the checked row is in it, under its
    // readable name.
    const QStringList files = picked.first().first().toStringList();
    QCOMPARE(files.size(), 1);
    QCOMPARE(QFileInfo(files.first()).fileName(), QStringLiteral("Nota.pdf"));
    // Deleting the picked file and still finding the stored one proves that the path handed out
    // was a copy.
    QVERIFY(QFile::remove(files.first()));
    QVERIFY(QFileInfo(view->fncFileOf(view->items().at(1))).isFile());

    control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
        ->findChild<QPushButton *>(QStringLiteral("cmdPickCancel"))
        ->click();
    // Counted over both clicks: OK and Cancel together give one EvPickEnded.
    QCOMPARE(ended.count(), 1);
    control->setBrowseMode(true);
    QVERIFY(!control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                 ->findChild<QPushButton *>(QStringLiteral("cmdPickOk"))
                 ->isVisible());
    // An invalid value means that the row has no check box at all. Qt::Unchecked would still draw
    // an empty one.
    QCOMPARE(tree->topLevelItem(0)->data(0, Qt::CheckStateRole), QVariant());
}

void tst_ctrlTorMail::select(ctrlTorMail &control, const QStringList &descriptions)
{
    QTreeWidget *tree = control.findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                            ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"));
    tree->clearSelection();
    // The iterator visits rows inside folders too. Each row whose first column matches is
    // selected, so duplicates are all taken, an unknown description selects nothing and an empty
    // list clears the selection.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setSelected(descriptions.contains((*it)->text(0)));
    control.activateWindow();
    // Keys and shortcuts depend on the active window and its focus. With two dossiers open, this
    // moves both to the one about to be used.
    QApplication::setActiveWindow(&control);
    tree->setFocus();
}

void tst_ctrlTorMail::keysAndMenuFollowTheRights()
{
    auto control = openControl(QStringLiteral("Klant;TabId;2003"));
    QVERIFY(control);
    DocumentView *view = control->DocumentObject();
    QCOMPARE(view->AddFiles({file(QStringLiteral("Offerte.pdf"), "offerte"), file(QStringLiteral("Nota.pdf"), "nota")}), 0);
    ctrlCorrespondence *documents = control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"));
    QTreeWidget *tree = documents->findChild<QTreeWidget *>(QStringLiteral("tvwItems"));
    QStringList refused{DocumentRights::kDeleteDocuments, DocumentRights::kEditDossiers};
    // The lambda holds refused by reference, so it answers from the list as it is when asked, not
    // as it was when the check was set.
    view->setRightCheck([&](const QString &right) { return !refused.contains(right); });
    select(*control, {QStringLiteral("Nota")});

    QVERIFY(!documents->action(QStringLiteral("mnuDelete"))->isEnabled());
    QVERIFY(!documents->action(QStringLiteral("mnuCut"))->isEnabled());
    QVERIFY(!documents->action(QStringLiteral("mnuRename"))->isEnabled());
    QVERIFY(!documents->findChild<QPushButton *>(QStringLiteral("cmdNewNote"))->isEnabled());
    // The action's name is also the failure message, since the loop would otherwise not tell which
    // one was disabled.
    for (const char *name : {"mnuCopy", "mnuProperties", "mnuShowInNewWindow", "mnuPrint", "mnuMail", "mnuMailPdf",
                             "mnuInsertFiles", "mnuOpen"})
        QVERIFY2(documents->action(QLatin1String(name))->isEnabled(), name);
    QVERIFY(documents->findChild<QPushButton *>(QStringLiteral("cmdInsertFiles"))->isEnabled());
    // The keys do nothing the menu does not offer.
    QTest::keyClick(tree, Qt::Key_Delete);
    QTest::keyClick(tree, Qt::Key_F2);
    // A delete that got through would have asked for confirmation, so an empty list shows that the
    // key was ignored before that point.
    QVERIFY(m_prompts.shown().isEmpty());
    QCOMPARE(tree->topLevelItemCount(), 2);

    refused.clear();
    view->setRightCheck([&](const QString &right) { return !refused.contains(right); });
    select(*control, {QStringLiteral("Nota")});
    QVERIFY(documents->action(QStringLiteral("mnuDelete"))->isEnabled());
    m_prompts.typeNext(QStringLiteral("Nota april"));
    QTest::keyClick(tree, Qt::Key_F2);
    // last(), because earlier tests have left their own questions in the list.
    QCOMPARE(m_prompts.asked().last(), QStringLiteral("Nieuwe omschrijving"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Nota april"));

    select(*control, {QStringLiteral("Nota april")});
    // Empties the record, so the count below covers this delete alone.
    m_prompts.clear();
    m_prompts.answerNext(prompt::Yes);
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(m_prompts.shown().size(), 1);
    QCOMPARE(m_prompts.shown().first().text, QStringLiteral("Weet u zeker dat u alle geselecteerde documenten wilt verwijderen?"));
    QCOMPARE(tree->topLevelItemCount(), 1);

    // "Invoegen bestanden" stores the chosen files as a drop does.
    m_prompts.chooseFilesNext({file(QStringLiteral("Brief.pdf"), "brief"), file(QStringLiteral("Bijlage.pdf"), "bijlage")});
    documents->findChild<QPushButton *>(QStringLiteral("cmdInsertFiles"))->click();
    // One document was left after the delete, and two inserted files make three.
    QCOMPARE(tree->topLevelItemCount(), 3);
    QStringList menu;
    // A null entry in menuActions stands for a separator and is written as "-", so the comparison
    // below covers the grouping as well as the order.
    for (QAction *item : documents->menuActions())
        menu << (item ? item->text() : QStringLiteral("-"));
    QCOMPARE(menu, (QStringList{"Openen", "Toon in nieuw venster", "-", "Knippen", "Kopieren", "Plakken", "-",
                                "Verwijderen", "Naam wijzigen", "-", "Afdrukken", "Mailen", "Mailen als PDF", "-",
                                "Invoegen bestanden", "Nieuwe map", "Nieuwe notitie", "-", "Eigenschappen"}));
}

void tst_ctrlTorMail::cutAndPasteBetweenTwoDossiers()
{
    auto from = openControl(QStringLiteral("Klant;TabId;2004"));
    // Both controls use the same database and store but different tabs, so a move between them
    // must show in two open windows.
    auto into = openControl(QStringLiteral("Relatie;TabId;2005"));
    QVERIFY(from && into);
    QCOMPARE(from->DocumentObject()->AddFiles({file(QStringLiteral("Contract.pdf"), "contract")}), 0);
    m_prompts.typeNext(QStringLiteral("Contracten"));
    into->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
        ->findChild<QPushButton *>(QStringLiteral("cmdNewFolder"))
        ->click();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Drops whatever the clipboard held before, since any files on it would enable the paste
    // action.
    clipboard->clear();
    QVERIFY(!into->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                 ->action(QStringLiteral("mnuPaste"))
                 ->isEnabled());

    select(*from, {QStringLiteral("Contract")});
    QTest::keyClick(from->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                        ->findChild<QTreeWidget *>(QStringLiteral("tvwItems")),
                    Qt::Key_X, Qt::ControlModifier);
    QVERIFY(clipboard->mimeData()->hasFormat(DocumentClip::mimeType()));
    // A cut never offers the stored file to a file manager.
    QVERIFY(!clipboard->mimeData()->hasUrls());
    // Cutting only puts the document on the clipboard. The row stays until a paste succeeds, so a
    // cut that is never pasted loses nothing.
    QCOMPARE(from->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                 ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"))
                 ->topLevelItemCount(),
             1);

    // The selected folder is the target of the paste, so the document ends up as its child and not
    // at the top level.
    select(*into, {QStringLiteral("Contracten")});
    QVERIFY(into->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                ->action(QStringLiteral("mnuPaste"))
                ->isEnabled());
    QTest::keyClick(into->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                        ->findChild<QTreeWidget *>(QStringLiteral("tvwItems")),
                    Qt::Key_V, Qt::ControlModifier);
    QTreeWidget *target = into->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                              ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"));
    QCOMPARE(target->topLevelItem(0)->childCount(), 1);
    QCOMPARE(target->topLevelItem(0)->child(0)->text(0), QStringLiteral("Contract"));
    // The other window shows its tab without it, and the cut is used up.
    QCOMPARE(from->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                 ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"))
                 ->topLevelItemCount(),
             0);
    // mimeData() may be null for an empty clipboard, so that is tested before the format.
    QVERIFY(!clipboard->mimeData() || !clipboard->mimeData()->hasFormat(DocumentClip::mimeType()));

    // A copy goes back, and can be pasted into a file manager too.
    select(*into, {QStringLiteral("Contract")});
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    // Unlike the cut above, a copy carries the file's URL, and that points straight into the store
    // folder.
    QCOMPARE(clipboard->mimeData()->urls().size(), 1);
    QVERIFY(clipboard->mimeData()->urls().first().toLocalFile().startsWith(m_folder.filePath(QStringLiteral("store"))));
    from->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
        ->action(QStringLiteral("mnuPaste"))
        ->trigger();
    QCOMPARE(from->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                 ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"))
                 ->topLevelItemCount(),
             1);
    // The copy leaves its source in place, so both dossiers now hold the document.
    QCOMPARE(target->topLevelItem(0)->childCount(), 1);

    // Dragged onto another dossier's tab, a document arrives as a copy
    // under its own description, not under its stored file's number.
    QMimeData dragged;
    const DocumentTreeNode stored = from->DocumentObject()->items().first();
    // The drag offers both forms, the file's URL and the control's own format. The description
    // checked below can only come from the second.
    dragged.setUrls({QUrl::fromLocalFile(from->DocumentObject()->fncFileOf(stored))});
    dragged.setData(DocumentClip::mimeType(), from->DocumentObject()->fncCopy({stored.treeItemId}).toBytes());
    QVERIFY(into->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))->fncDropFiles(&dragged, 0));
    // items() holds the top level, where the folder Contracten comes first. The new document being
    // last there shows that target 0 means outside any folder.
    QCOMPARE(into->DocumentObject()->items().last().description, QStringLiteral("Contract"));
    QCOMPARE(from->DocumentObject()->items().size(), 1);
}

void tst_ctrlTorMail::pasteFilesCopiedElsewhere()
{
    auto control = openControl(QStringLiteral("Klant;TabId;2006"));
    QVERIFY(control);
    // Allocated with new and not deleted here, because the clipboard takes ownership in
    // setMimeData.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file(QStringLiteral("Uit verkenner.pdf"), "verkenner"))});
    QGuiApplication::clipboard()->setMimeData(data);
    // Nothing is selected, so the file is pasted at the top level, where items() finds it.
    select(*control, {});
    QVERIFY(control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                ->action(QStringLiteral("mnuPaste"))
                ->isEnabled());
    control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))->fncPaste();
    QCOMPARE(control->DocumentObject()->items().size(), 1);
    QCOMPARE(control->DocumentObject()->items().first().description, QStringLiteral("Uit verkenner"));
}

void tst_ctrlTorMail::propertiesRenameAndNewWindow()
{
    auto control = openControl(QStringLiteral("Klant;TabId;2007"));
    QVERIFY(control);
    DocumentView *view = control->DocumentObject();
    const QString picture = m_folder.filePath(QStringLiteral("Plattegrond.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // save() takes the format from the extension, so this is a real PNG and not just a file with
    // that name.
    QVERIFY(image.save(picture));
    QCOMPARE(view->AddFiles({picture}), 0);
    ctrlCorrespondence *documents = control->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"));
    select(*control, {QStringLiteral("Plattegrond")});

    QStringList seen;
    // The runner is handed the dialog in place of a user: it notes the texts, types a new
    // description and presses OK. It must be set before the action is triggered, and seen is
    // filled by the time trigger() returns.
    documents->setDialogRunner([&](QDialog &dialog) {
        // The label's text is cut at its first space before the suffix is taken, so "a/7.png
        // extra" would give "png". A path with a space in it would be cut short.
        seen << dialog.windowTitle() << dialog.findChild<QLabel *>(QStringLiteral("lblType"))->text()
             << QFileInfo(dialog.findChild<QLabel *>(QStringLiteral("lblSource"))->text().section(QLatin1Char(' '), 0, 0))
                    .suffix();
        dialog.findChild<QLineEdit *>(QStringLiteral("txtDescription"))->setText(QStringLiteral("Plattegrond kantoor"));
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    documents->action(QStringLiteral("mnuProperties"))->trigger();
    // The title still has the old description, as it was noted before the edit. Exactly three
    // entries also mean that the dialog ran once.
    QCOMPARE(seen, (QStringList{QStringLiteral("Plattegrond Eigenschappen"), QStringLiteral("png"), QStringLiteral("png")}));
    QCOMPARE(view->items().first().description, QStringLiteral("Plattegrond kantoor"));

    select(*control, {QStringLiteral("Plattegrond kantoor")});
    documents->action(QStringLiteral("mnuShowInNewWindow"))->trigger();
    QWidget *window = nullptr;
    // topLevelWidgets() includes hidden windows, so the name alone is not enough and the window
    // must be visible too.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("frmDocumentWindow") && top->isVisible())
            window = top;
    }
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Plattegrond kantoor"));
    QVERIFY(window->close());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_ctrlTorMail)
#include "tst_ctrlTorMail.moc"
