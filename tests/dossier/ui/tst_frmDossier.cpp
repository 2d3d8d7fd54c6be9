/*
 * Drives a dossier window from opening to closing on a test database, with fakes recording
 * prompts, mail, calendar items and started programs. makeDossier stores a row, openWindow opens a
 * frmDossier on it, and the tests compare the tab strip, the document view, the tables and the
 * files on disk. Strip positions count from 1: the cover sheet is 1, then Dossier 2,
 * Correspondentie 3, Contracten 4 and Facturen 5, while QTabBar indexes are one lower. Database,
 * dossier type, store folder and process runner are shared by the tests; prompts and the list of
 * seen events start afresh for each.
 */
#include "CoverSheet.h"
#include "DocumentFixtures.h"
#include "DocumentRights.h"
#include "DossierTypeFixture.h"
#include "DossierWindowLogic.h"
#include "FakeCalendarClient.h"
#include "FakeMailClient.h"
#include "FakeProcessRunner.h"
#include "FileHandling.h"
#include "PrintDlg.h"
#include "PrivateRuntimeFolder.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "Twips.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "clsUserAuth.h"
#include "ctrlCorrespondence.h"
#include "ctrlTorMail.h"
#include "ctrlVoorblad.h"
#include "frmDossier.h"
#include "frmGetTabType.h"
#include "modDossierFunctions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPoint>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSize>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Writes the window's calls to its owner down as short strings in order of arrival, so a test can
// compare the whole list at once.
class RecordedEvents final : public DossierWindowEvents {
public:
    QStringList seen;
    void glbDossierForm_OpenDossier(qint32, const QString &) override { seen << QStringLiteral("OpenDossier"); }
    void glbDossierForm_EvOpenDossier(const QString &key, const QString &) override { seen << QStringLiteral("Ev:") + key; }
    // Focus comes and goes with the offscreen windows; counted apart.
    int focus = 0;
    void glbDossierForm_fncGotFocus(qint32, const QString &, const QString &) override { ++focus; }
    void glbDossierForm_MarkDossierForCopy(qint32 id, const QString &type, const QString &description) override
    {
        // The id is filled in first; the two-argument arg() then replaces %2 and %3 in one pass,
        // so a percent sign in the type is not taken for a place marker. Dossier 12 of type Klant,
        // described as "1013 Jansen", gives "Mark:12:Klant:1013 Jansen".
        seen << QStringLiteral("Mark:%1:%2:%3").arg(id).arg(type, description);
    }
    void glbDossierForm_Unload() override { seen << QStringLiteral("Unload"); }
};

// Makes the missing folders as well, so a test can name a path such as in/Brief.pdf outright. An
// existing file is overwritten; a file that can't be opened or a short write gives false.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Leaves out index 0, the cover sheet, so the list lines up with storedTabs: entry 0 is the tab at
// position 2.
QStringList captions(const QTabBar *strip)
{
    QStringList shown;
    for (int i = 1; i < strip->count(); ++i)
        shown << strip->tabText(i);
    return shown;
}

// Turns a position, counted from 1, into the x coordinate a mouse or drag event needs to hit that
// tab.
int middleOf(const QTabBar *strip, int position)
{
    return strip->tabRect(position - 1).center().x();
}

// A file that can't be opened gives an empty array, just as an empty file does; the callers
// compare with text that isn't empty.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives paths relative to the folder, sorted because the iterator promises no order. Folders
// themselves are not listed, so one that holds nothing but empty folders gives an empty list.
QStringList filesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The mail program in force for one test.
class InstalledMail {
public:
    // The destructor takes the client out again even when a failing check returns early from the
    // test. The client has to be declared before this object, so that it is still alive at that
    // moment.
    explicit InstalledMail(MailClient *client) { MailClient::setInstance(client); }
    ~InstalledMail() { MailClient::setInstance(nullptr); }
};

} // namespace

class tst_frmDossier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void opensTheSavedTabWithItsValueFile();
    void leavingTheCoverAsksFirst();
    void tabChangesWhileOpeningAreIgnored();
    void filesWaitForADossierTab();
    void dragOverOpensTheSecondView();
    void insertAndRename_data();
    void insertAndRename();
    void moveAndDelete();
    void stripFollowsAnotherProgramsTabs();
    void refusedCloseShowsTheTabAgain();
    void optionsByDesktopProgramsAndRights_data();
    void optionsByDesktopProgramsAndRights();
    void shortcutIntoAFolder();
    void copyToAFolderAsksAgainWhenTaken();
    void forwardAndMarkForCopy();
    void deleteOnlyWithoutTabs();
    void mailChosenDocumentsOfATab();
    void documentControlPrintsAndMails();
    void documentRightsComeFromTheRightsObject();
    void exportReturnsTheFirstFailure();
    void screenshot();

private:
    // Valid from the moment initTestCase has filled m_db; before that it would dereference null.
    DbConnection connection() const { return m_db->connection(); }
    qint32 makeDossier(const QString &key, const QString &saveSettings = QString());
    // prmConfigure sets what a test needs before the dossier opens.
    std::unique_ptr<frmDossier> openWindow(qint32 refId, const QString &tabToShow = QString(),
                                           const std::function<void(frmDossier &)> &prmConfigure = {});
    QStringList storedTabs(qint32 refId) const;
    QString treeKeyOf(frmDossier &window, int position) const;

    std::unique_ptr<TestDatabase> m_db;
    // Filled once by initTestCase and passed to each fncCreateDossierRecord call.
    clsDossierType m_type;
    QTemporaryDir m_folder;
    PrivateRuntimeFolder m_runtime;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    FakeProcessRunner m_runner;
    RecordedEvents m_events;
    // No rights in use: every right is held.
    clsUserAuth m_rights;
    // Counts up over the data rows of two tests, so that each row gets a dossier key of its own.
    // In a full run insertAndRename takes 161 to 164 and the options test goes on with 175 to 179.
    int m_serial = 0;
};

// Builds what the tests share, in the order it is needed: the schema before the dossier type, and
// the store folder before the setting that points to it. The type's four tabs are the three listed
// here and the "Dossier" tab that comes in front of them.
void tst_frmDossier::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    QVERIFY2(makeDossierType(connection(),
                             {QStringLiteral("Klant"),
                              QStringLiteral("Klanten"),
                              {{"Klantnummer", 1, 1, 1}, {"Naam", 0, 1, 2}, {"E-mail", 0, 0, 0}},
                              {{"Corr", "Correspondentie"}, {"Contr", "Contracten"}, {"Fact", "Facturen"}}},
                             m_type, &why),
             qPrintable(why));
    const QString store = m_folder.filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(store));
    clsSettings settings;
    settings.setDbConnection(connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), store));
    // The fake knows xdg-open as an installed program, so opening a document is recorded and no
    // real program starts.
    m_runner.addProgram(QStringLiteral("xdg-open"));
    ProcessRunner::setInstance(&m_runner);
    // A temporary folder of the test's own: what the actions leave there
    // is theirs.
    QVERIFY(m_runtime.isValid());
}

// The prompts are not handed to the windows; having the object alive is enough for their questions
// to reach it. It therefore has to be made before a test opens its window.
void tst_frmDossier::init()
{
    QVERIFY(m_db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_events.seen.clear();
}

// Runs after the test function has returned, thus after its local window was destroyed.
void tst_frmDossier::cleanup()
{
    m_prompts.reset();
}

// The runner is a member of this object, so the global pointer to it is cleared before the object
// goes.
void tst_frmDossier::cleanupTestCase()
{
    ProcessRunner::setInstance(nullptr);
}

// Stores a dossier whose three values are joined by semicolons in the order of the type's fields:
// key 1001 gives Klantnummer 1001 and Naam Jansen, and the window then calls it "1001 Jansen".
// Returns the new RefId, or 0 when the record or its settings could not be written.
qint32 tst_frmDossier::makeDossier(const QString &key, const QString &saveSettings)
{
    RecordsetPtr row;
    DbError error;
    const QString values = key + QStringLiteral(";Jansen;jansen@example.nl");
    if (modDossierFunctions::fncCreateDossierRecord(connection(), QStringLiteral("Klant"), key, values, true, &m_type,
                                                    row, QString(), &error)
        != 0)
        return 0;
    const qint32 refId = row->Fields(QStringLiteral("RefId")).Value().toInt();
    // Stored as a closing window writes it, whatever it holds.
    if (!saveSettings.isEmpty()
        && dbExecute(connection(), QStringLiteral("update tblDossierReference set SaveSettings = ? where RefId = ?"),
                     {saveSettings, refId})
               .isError())
        return 0;
    return refId;
}

// Opens a window in the order it needs: events, context, id and type first, then the test's own
// settings, and OpenDossier last. As prmConfigure runs after setContext, a test can replace the
// context, for instance to bring its own rights. An id of 0 makes a new dossier.
std::unique_ptr<frmDossier> tst_frmDossier::openWindow(qint32 refId, const QString &tabToShow,
                                                       const std::function<void(frmDossier &)> &prmConfigure)
{
    auto window = std::make_unique<frmDossier>();
    window->setEvents(&m_events);
    window->setContext({.connection = connection(), .userAuth = &m_rights});
    window->setDossierId(refId);
    window->setDossierType(QStringLiteral("Klant"));
    if (prmConfigure)
        prmConfigure(*window);
    window->OpenDossier(tabToShow);
    return window;
}

// Reads the tab names straight from the table in stored order, without the cover sheet, so that
// the strip can be checked against what was really saved. A query that fails to open gives an
// empty list.
QStringList tst_frmDossier::storedTabs(qint32 refId) const
{
    QStringList tabs;
    const RecordsetPtr rs = Recordset::open(
        connection(), QStringLiteral("select TabDescription from tblDossierRefTabs where DossierReferenceId = ? order by intOrder"),
        {refId});
    // The names are trimmed because the column may pad them with blanks.
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        tabs << rs->Fields(0).Value().toString().trimmed();
    return tabs;
}

// Builds the key under which a tab's document tree is stored. The tab data is a prefix of three
// characters followed by the tab's id, so data ending in 57 after its prefix gives
// "Klant;TabId;57".
QString tst_frmDossier::treeKeyOf(frmDossier &window, int position) const
{
    return QStringLiteral("Klant;TabId;")
        + window.findChild<QTabBar *>(QStringLiteral("TabStrip"))->tabData(position - 1).toString().mid(3);
}

// The last number in the saved settings is the position to open, here 3, Correspondentie. The
// zeros before it stand where a window size is stored, and the window has to fall back to its
// standard size.
void tst_frmDossier::opensTheSavedTabWithItsValueFile()
{
    const qint32 refId = makeDossier(QStringLiteral("1001"), QStringLiteral(";0;0;0;0;3"));
    QVERIFY(refId > 0);
    QString valueFile;
    {
        auto window = openWindow(refId);
        QCOMPARE(window->windowTitle(), QStringLiteral("Dossier van \"1001 Jansen\""));
        // The strip itself has five tabs; captions leaves out the cover.
        QCOMPARE(captions(window->findChild<QTabBar *>(QStringLiteral("TabStrip"))),
                 (QStringList{QStringLiteral("Dossier"), QStringLiteral("Correspondentie"),
                              QStringLiteral("Contracten"), QStringLiteral("Facturen")}));
        QCOMPARE(window->findChild<QTabBar *>(QStringLiteral("TabStrip"))->tabToolTip(2),
                 QStringLiteral("Open Correspondentie dossier"));
        // A stored size of nothing gives a window that can be found again.
        QCOMPARE(window->size(), QSize(twips::toPixels(10000), twips::toPixels(7800)));
        QCOMPARE(window->selectedPosition(), 3);
        QCOMPARE(window->glbCurrentTab(), 3);
        DocumentView *view = window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject();
        QVERIFY(view->Id() > 0);
        QCOMPARE(view->treeTitle(), QStringLiteral("Documenten van 1001 Jansen"));
        qint32 treeId = 0, topItemId = 0;
        // Looks the tree up by its key, apart from the view, and fills treeId and topItemId. A
        // result of 0 means found, so the view must be showing this very tree.
        QCOMPARE(DocumentTree::fncFindTree(connection(), treeKeyOf(*window, 3), treeId, topItemId), 0);
        QCOMPARE(treeId, view->Id());
        QCOMPARE(view->DossierType(), QStringLiteral("Klant^Corr"));
        QCOMPARE(view->TypeForInsert(), QStringLiteral("Tab;nnt"));
        QCOMPARE(view->EmailAddress(), QStringLiteral("jansen@example.nl"));
        valueFile = window->glbValueFile();
        QCOMPARE(view->ValueFile(), valueFile);
        QFile file(valueFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One line for each field in type order, with a tab between name and value and CR LF at
        // the end, the last line included.
        QCOMPARE(file.readAll(), QByteArray("Klantnummer\t1001\r\nNaam\tJansen\r\nE-mail\tjansen@example.nl\r\n"));
        // The mask keeps the bits for user, group and others and drops Qt's separate owner bits.
        // What is left must be reading and writing for the user alone, since the file holds
        // personal data.
        QCOMPARE(file.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);

        // The tab asked for wins over the stored one.
        auto second = openWindow(refId, QStringLiteral("facturen"));
        // "facturen" in lower case still finds Facturen at position 5, so the match ignores case,
        // and the stored 3 is passed over.
        QCOMPARE(second->selectedPosition(), 5);
    }
    // Gone with its window.
    QVERIFY(!QFileInfo::exists(valueFile));
}

// Changes the cover and then tries to leave it. With No the tab change is refused and nothing
// behind the cover is opened; the next attempt goes through and swaps the cover frame for the
// document frame.
void tst_frmDossier::leavingTheCoverAsksFirst()
{
    const qint32 refId = makeDossier(QStringLiteral("1002"));
    auto window = openWindow(refId);
    QCOMPARE(window->selectedPosition(), 1);
    // isVisibleTo() asks whether the frame would show if the window did, which works here although
    // the window itself is not shown.
    QVERIFY(window->findChild<QFrame *>(QStringLiteral("frmFront"))->isVisibleTo(window.get()));
    window->findChild<ctrlVoorblad *>(QStringLiteral("ctrlVoorblad"))
        ->Sheet()
        .setValue(2, QStringLiteral("Jansen-de Vries"));
    m_prompts->answerNext(prompt::No);
    // Also from code: the question comes, and the cover stays.
    QVERIFY(!window->fncSelectTab(2));
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(window->selectedPosition(), 1);
    // An id of 0 means that the view has no tree open: the refusal came before anything was
    // loaded.
    QCOMPARE(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->Id(), 0);
    QVERIFY(window->fncSelectTab(2));
    QCOMPARE(window->selectedPosition(), 2);
    QVERIFY(window->findChild<QFrame *>(QStringLiteral("frmFile"))->isVisibleTo(window.get()));
    QVERIFY(!window->findChild<QFrame *>(QStringLiteral("frmFront"))->isVisibleTo(window.get()));
    QVERIFY(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->Id() > 0);
}

// Sends a second tab change into the middle of the first. fncSelectTab(2) runs the event loop once
// while it opens, the timer fires there, and the nested fncSelectTab(3) has to return false.
void tst_frmDossier::tabChangesWhileOpeningAreIgnored()
{
    const qint32 refId = makeDossier(QStringLiteral("1003"));
    auto window = openWindow(refId);
    // A click that arrives while the tab opens (the opening lets the
    // message loop run once).
    bool refused = false;
    // The window is the timer's context object, so the call is dropped if the window goes first.
    // The lambda writes to a local of this test by reference.
    QTimer::singleShot(0, window.get(), [&]() { refused = !window->fncSelectTab(3); });
    QVERIFY(window->fncSelectTab(2));
    // This also fails if opening the tab did not run the event loop, as the timer would then not
    // have fired yet.
    QVERIFY(refused);
    QCOMPARE(window->selectedPosition(), 2);
    qint32 treeId = 0, topItemId = 0;
    QCOMPARE(DocumentTree::fncFindTree(connection(), treeKeyOf(*window, 2), treeId, topItemId), 0);
    QCOMPARE(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->Id(), treeId);
    // A result of 1 means no such tree: the refused change did not even create one for position 3.
    QCOMPARE(DocumentTree::fncFindTree(connection(), treeKeyOf(*window, 3), treeId, topItemId), 1);
}

// Offers files first on the cover and then on a document tab. On the cover nothing is stored and
// the window remembers that files are pending; selecting a tab clears that and sends one
// fncGotFocus, the owner's sign to offer them again.
void tst_frmDossier::filesWaitForADossierTab()
{
    const qint32 refId = makeDossier(QStringLiteral("1004"));
    auto window = openWindow(refId);
    const QString file = m_folder.filePath(QStringLiteral("in/Offerte.pdf"));
    QVERIFY(writeFile(file, "%PDF offerte"));
    // On the cover sheet the window takes nothing: it asks for a tab, and
    // tells its owner once one shows, who offers the files again.
    QVERIFY(!window->fncShowsDocumentTab());
    QCOMPARE(window->fncAddFiles({file}, QString(), false), DossierWindow::kNoDocumentTab);
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().text, QStringLiteral("Selecteer een tabblad om de document op te bergen"));
    QVERIFY(window->glbFilesPending());
    const int focusBefore = m_events.focus;

    QVERIFY(window->fncSelectTab(2));
    QVERIFY(!window->glbFilesPending());
    QVERIFY(window->fncShowsDocumentTab());
    // Compared with a count taken just before, because earlier windows have added to the same
    // counter.
    QCOMPARE(m_events.focus, focusBefore + 1);
    QTreeWidget *tree = window->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                            ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"));
    // Selecting the tab stored nothing by itself: the files come in with the second call of
    // fncAddFiles.
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(window->fncAddFiles({file}, QString(), false), 0);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Offerte"));
    QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("pdf"));
    // The tab is marked changed for forwarding.
    const qint32 tabId = window->findChild<QTabBar *>(QStringLiteral("TabStrip"))->tabData(1).toString().mid(3).toInt();
    // The mark is read from the table, since it has to be stored and not just be known to the
    // window.
    QCOMPARE(scalar(connection(), QStringLiteral("select TabChanged from tblDossierRefTabs where RefTabId = ?"), {tabId})
                 .toString()
                 .trimmed(),
             QStringLiteral("1"));
    // Shown at once: straight in.
    const QString second = m_folder.filePath(QStringLiteral("in/Brief.odt"));
    QVERIFY(writeFile(second, "brief"));
    // The second argument names a place inside the tab; both documents are still listed at the top
    // level.
    QCOMPARE(window->fncAddFiles({second}, QStringLiteral("Uitgaand"), false), 0);
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->ContainsDocuments(), 1);
}

// Drags a file over another tab. While the drag goes on that tab opens in a second view,
// ctrlCorMove, which takes the place of ctrlTorMail; after the drop the first view returns and
// shows the tab that was hovered over.
void tst_frmDossier::dragOverOpensTheSecondView()
{
    const qint32 refId = makeDossier(QStringLiteral("1005"));
    auto window = openWindow(refId);
    window->show();
    QVERIFY(window->fncSelectTab(2));
    const QString file = m_folder.filePath(QStringLiteral("in/Factuur 12.pdf"));
    QVERIFY(writeFile(file, "%PDF factuur"));
    QMimeData data;
    // A file manager offers files as local URLs, so the events carry the same kind of data.
    data.setUrls({QUrl::fromLocalFile(file)});
    QTabBar *strip = window->findChild<QTabBar *>(QStringLiteral("TabStrip"));
    const QPoint over(middleOf(strip, 4), strip->height() / 2);
    // Qt sends an enter event before the moves of a drag, and the test keeps to that order. Both
    // events are sent straight to the strip, as no real drag is running.
    QDragEnterEvent enter(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);

    QVERIFY(window->glbDragOverMode());
    QCOMPARE(window->selectedPosition(), 4);
    QVERIFY(window->findChild<ctrlCorrespondence *>(QStringLiteral("ctrlCorMove"))->isVisibleTo(window.get()));
    QVERIFY(!window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->isVisibleTo(window.get()));
    qint32 treeId = 0, topItemId = 0;
    QCOMPARE(DocumentTree::fncFindTree(connection(), treeKeyOf(*window, 4), treeId, topItemId), 0);
    QCOMPARE(window->findChild<ctrlCorrespondence *>(QStringLiteral("ctrlCorMove"))->View().Id(), treeId);

    // The drop lands in the hovered tab, and the drag is over.
    QVERIFY(window->findChild<ctrlCorrespondence *>(QStringLiteral("ctrlCorMove"))->fncDropFiles(&data, 0));
    // The mode ends through the event loop and not inside fncDropFiles, so the test waits for it.
    QTRY_VERIFY(!window->glbDragOverMode());
    QVERIFY(!window->findChild<ctrlCorrespondence *>(QStringLiteral("ctrlCorMove"))->isVisibleTo(window.get()));
    QVERIFY(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->isVisibleTo(window.get()));
    QCOMPARE(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->Id(), treeId);
    QCOMPARE(window->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                 ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"))
                 ->topLevelItemCount(),
             1);
    // Index 3 is position 4, the tab that received the file; it must be marked as changed just as
    // when files are added by the menu.
    QCOMPARE(scalar(connection(), QStringLiteral("select TabChanged from tblDossierRefTabs where RefTabId = ?"),
                    {window->findChild<QTabBar *>(QStringLiteral("TabStrip"))->tabData(3).toString().mid(3).toInt()})
                 .toString()
                 .trimmed(),
             QStringLiteral("1"));
}

void tst_frmDossier::insertAndRename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("caption");
    QTest::newRow("enter takes the name") << "Nota's 2024" << int(Qt::Key_Return) << "Nota's 2024";
    QTest::newRow("escape keeps the old name") << "Weg" << int(Qt::Key_Escape) << "Facturen";
    QTest::newRow("an empty name is refused") << "" << int(Qt::Key_Return) << "Facturen";
    // 60 letters are typed and the first 50 are kept, on the strip as well as in the table.
    QTest::newRow("a long name is cut") << QString(60, QLatin1Char('n')) << int(Qt::Key_Return) << QString(50, QLatin1Char('n'));
}

// Adds a tab behind the one that was right-clicked and then answers the rename box that opens on
// it. The new tab comes at position 3, which is index 2 on the strip and entry 1 in storedTabs.
void tst_frmDossier::insertAndRename()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, caption);
    // A fresh key for each data row, as they all store into one database.
    const qint32 refId = makeDossier(QStringLiteral("16%1").arg(++m_serial));
    auto window = openWindow(refId);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Takes the place of running the dialog modally, which would wait for a user. It picks
    // "Facturen" by its text and presses OK; a QVERIFY that fails in here leaves the lambda alone,
    // not the test.
    window->setDialogRunner([](QDialog &dialog) {
        auto *choice = qobject_cast<frmGetTabType *>(&dialog);
        QVERIFY(choice);
        choice->findChild<QComboBox *>(QStringLiteral("cmbType"))
            ->setCurrentIndex(
                choice->findChild<QComboBox *>(QStringLiteral("cmbType"))->findText(QStringLiteral("Facturen")));
        choice->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
    // A right click on the first dossier tab selects it and offers the menu.
    QTabBar *strip = window->findChild<QTabBar *>(QStringLiteral("TabStrip"));
    window->TabStrip_MouseDown(Qt::RightButton, Qt::NoModifier, middleOf(strip, 2));
    window->TabStrip_MouseUp(Qt::RightButton, Qt::NoModifier, middleOf(strip, 2));
    // The mouse release pops up the menu. It is closed by hand, because an open popup would take
    // the key presses that follow.
    window->findChild<QMenu *>(QStringLiteral("mnuTabs"))->hide();
    QCOMPARE(window->selectedPosition(), 2);
    QVERIFY(window->menuItem(QStringLiteral("mnuAddTab"))->isEnabled());
    QVERIFY(window->menuItem(QStringLiteral("mnuRenameTab"))->isEnabled());

    window->mnuAddTab_Click();
    // The type already had a Facturen tab, so the name now occurs twice: new tabs may share a
    // name, and they are told apart by id.
    QCOMPARE(captions(strip), (QStringList{QStringLiteral("Dossier"), QStringLiteral("Facturen"),
                                           QStringLiteral("Correspondentie"), QStringLiteral("Contracten"),
                                           QStringLiteral("Facturen")}));
    QCOMPARE(storedTabs(refId), captions(strip));
    QCOMPARE(window->selectedPosition(), 3);
    QVERIFY(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->Id() > 0);
    QLineEdit *box = window->findChild<QLineEdit *>(QStringLiteral("txtRename"));
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("Facturen"));

    box->selectAll();
    // Typing an empty string sends no key at all and would leave "Facturen" in the box, which
    // looks like a refusal but tests nothing. Delete really empties the selected text.
    if (typed.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, typed);
    // Enter and Escape both close the box; the strip and the table then show which of the two
    // names was kept.
    QTest::keyClick(box, Qt::Key(key));
    QVERIFY(!box->isVisible());
    QCOMPARE(strip->tabText(2), caption);
    QCOMPARE(storedTabs(refId).value(1), caption);

    // The cover tab offers no rename.
    window->TabStrip_MouseDown(Qt::RightButton, Qt::NoModifier, middleOf(strip, 1));
    window->TabStrip_MouseUp(Qt::RightButton, Qt::NoModifier, middleOf(strip, 1));
    window->findChild<QMenu *>(QStringLiteral("mnuTabs"))->hide();
    QVERIFY(!window->menuItem(QStringLiteral("mnuRenameTab"))->isEnabled());
    QVERIFY(!window->menuItem(QStringLiteral("mnuDelTab"))->isEnabled());
    // Called directly although the item is disabled: the handler itself must do nothing on the
    // cover as well.
    window->mnuRenameTab_Click();
    QVERIFY(!box->isVisible());
}

// Moves tabs about and then deletes them one by one. After each step the strip, the selected
// position and the table must agree.
void tst_frmDossier::moveAndDelete()
{
    const qint32 refId = makeDossier(QStringLiteral("1007"));
    auto window = openWindow(refId);
    QTabBar *strip = window->findChild<QTabBar *>(QStringLiteral("TabStrip"));
    const QStringList start = captions(strip);
    // position and landsAt are strip positions and count the cover; before is a place in the tab
    // order and does not. Case{4, 1, 2} takes the tab at position 4, order 3, before order 1,
    // which is position 2. Case{2, 5, 5} puts the first tab before order 5, past the last of four,
    // so it ends at position 5.
    struct Case {
        int position;
        int before;
        int landsAt;
    };
    // Four tabs; the one of order 3 goes before itself or the next: it
    // stays where it was.
    for (const Case &c : {Case{4, 1, 2}, Case{2, 5, 5}, Case{4, 3, 4}, Case{4, 4, 4}}) {
        QVERIFY(window->fncSelectTab(c.position));
        const QString moved = strip->tabText(c.position - 1);
        QCOMPARE(window->fncMoveTabBefore(c.before), 0);
        QCOMPARE(strip->tabText(c.landsAt - 1), moved);
        QCOMPARE(window->selectedPosition(), c.landsAt);
        // Both counters have to follow the tab that moved, or the next command would work on
        // another one.
        QCOMPARE(window->glbCurrentTab(), c.landsAt);
        QCOMPARE(storedTabs(refId), captions(strip));
        QVERIFY(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->Id() > 0);
    }
    QCOMPARE(captions(strip).size(), start.size());

    // The question comes from the tab that is to go, whatever the view
    // shows: here the view shows an empty tab.
    QVERIFY(window->fncSelectTab(2));
    // A second view, apart from the window's own, puts a document in the tab at position 4 while
    // the window shows position 2. It shares the window's document store, so the file goes to the
    // same place.
    DocumentView other(*m_prompts);
    other.setDocumentStore(&window->documentStore());
    other.setContext({.connection = connection()});
    QCOMPARE(other.OpenOrCreate(treeKeyOf(*window, 4), QStringLiteral("x"), {}, {}, {}), 0);
    const QString file = m_folder.filePath(QStringLiteral("in/Contract.pdf"));
    QVERIFY(writeFile(file, "contract"));
    QCOMPARE(other.AddFiles({file}), 0);
    const QString doomed = strip->tabText(3);
    // The right button decides which tab the delete command works on. Without the release no menu
    // opens, so there is none to close.
    window->TabStrip_MouseDown(Qt::RightButton, Qt::NoModifier, middleOf(strip, 4));
    m_prompts->answerNext(prompt::No);
    window->mnuDelTab_Click();
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().title, QStringLiteral("Bevestigen verwijderen"));
    // Answered with No: the cover and the four tabs are still there.
    QCOMPARE(strip->count(), 5);
    m_prompts->answerNext(prompt::Yes);
    // Read before the delete, to find the document in the tables afterwards.
    const qint32 contract = other.items().first().docId;
    window->mnuDelTab_Click();
    QCOMPARE(strip->count(), 4);
    QVERIFY(!captions(strip).contains(doomed));
    // The tab's document left the dossier with it: its row and file stay,
    // and no tree holds it any more, so it is among the documents without
    // a dossier.
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblDocument where DocId = ?"), {contract}).toInt(), 1);
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblTreeItem where ItemId = ?"), {contract}).toInt(), 0);
    // The second view is not loaded again, so it still has the old item and can tell where its
    // file lies.
    QVERIFY(QFileInfo(other.fncFileOf(other.items().first())).isFile());
    // The tab at position 4 went, and the one in front of it is selected.
    QCOMPARE(window->selectedPosition(), 3);
    QCOMPARE(storedTabs(refId), captions(strip));

    // Without documents nothing is asked; the first tab falls back to the
    // cover.
    m_prompts->clear();
    // Deletes the first tab behind the cover until the cover is the only one left; each time the
    // selection falls back to position 1.
    while (strip->count() > 1) {
        window->TabStrip_MouseDown(Qt::RightButton, Qt::NoModifier, middleOf(strip, 2));
        window->mnuDelTab_Click();
        QCOMPARE(window->selectedPosition(), 1);
    }
    QVERIFY(m_prompts->shown().isEmpty());
    QVERIFY(window->findChild<QFrame *>(QStringLiteral("frmFront"))->isVisibleTo(window.get()));
    QVERIFY(storedTabs(refId).isEmpty());
}

// Changes the tabs of one dossier from a second connection while a window shows them. A command
// based on the old strip must be refused, the strip must catch up, and the selection must stay
// with the same tab and not with the same position.
void tst_frmDossier::stripFollowsAnotherProgramsTabs()
{
    const qint32 refId = makeDossier(QStringLiteral("1008"));
    auto window = openWindow(refId);
    QTabBar *strip = window->findChild<QTabBar *>(QStringLiteral("TabStrip"));
    QVERIFY(window->fncSelectTab(3));
    // Index 2 is position 3, Correspondentie. Its key is kept too, because the key stays the same
    // when the tab shifts.
    const QString selected = strip->tabText(2);
    const QString selectedKey = strip->tabData(2).toString();

    // Another program adds a tab in front and deletes the last one.
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(other.isOpen(), qPrintable(why));
    CoverSheet theirs(*m_prompts);
    theirs.setDbConnection(other);
    theirs.setId(refId);
    QCOMPARE(theirs.OpenObject(), CoverSheet::kOpened);
    // The new tab is made at order 1, so the tabs become Extra, Dossier, Correspondentie,
    // Contracten and Facturen; the next line deletes Facturen, the last of them.
    QVERIFY(theirs.CreateTab(QStringLiteral("Extra"), QStringLiteral("Corr"), 1).TabId() != 0);
    QCOMPARE(theirs.DeleteTab(theirs.Tabs().last().TabId()), 0);

    // The move this window asks for no longer means what its user saw:
    // refused with the conflict message, and the strip shows the tabs as
    // they are, the selected one still selected.
    QVERIFY(window->fncMoveTabBefore(5) != 0);
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.contains(QLatin1String("andere gebruiker")));
    // The strip was read again as part of the refusal. Correspondentie now stands at position 4,
    // one further than when it was selected, and both counters point there.
    QCOMPARE(captions(strip), storedTabs(refId));
    QCOMPARE(captions(strip).first(), QStringLiteral("Extra"));
    QCOMPARE(strip->tabText(window->selectedPosition() - 1), selected);
    QCOMPARE(strip->tabData(window->glbCurrentTab() - 1).toString(), selectedKey);

    // Asked again on what it shows now, the move (to the front) is made.
    QCOMPARE(window->fncMoveTabBefore(1), 0);
    QCOMPARE(captions(strip), storedTabs(refId));
    QCOMPARE(captions(strip).first(), selected);
    QCOMPARE(window->selectedPosition(), 2);

    // The shown tab goes in the other program: at the next tab operation
    // here the strip loses it and the tab now in its place is shown.
    QCOMPARE(theirs.OpenObject(), CoverSheet::kOpened);
    // The other side reads the dossier again before it deletes, since the move just made here has
    // changed the order it knew.
    QCOMPARE(theirs.DeleteTab(dossierwindow::fncTabIdOfKey(selectedKey)), 0);
    CoverSheet &mine = window->findChild<ctrlVoorblad *>(QStringLiteral("ctrlVoorblad"))->Sheet();
    // An operation on a different tab, Extra at position 3, is enough to make the strip catch up.
    // With the shown tab gone, Extra moves up to position 2 and takes its place.
    QCOMPARE(mine.fncSetTabChanged(dossierwindow::fncTabIdOfKey(strip->tabData(2).toString()), true), 0);
    QCOMPARE(captions(strip), storedTabs(refId));
    QVERIFY(!captions(strip).contains(selected));
    QCOMPARE(window->selectedPosition(), 2);
    QCOMPARE(window->glbLastShownPosition(), 2);
    // Still the one message from the refused move: catching up with the other program is done
    // without a prompt.
    QCOMPARE(m_prompts->shown().size(), 1);
}

// Opens a window for a new dossier and closes it twice. Cancel keeps the window, with the same
// tree in view and no event sent to the owner; Ok closes it and removes the dossier's row.
void tst_frmDossier::refusedCloseShowsTheTabAgain()
{
    auto window = openWindow(0);
    const qint32 refId = window->DossierId();
    QVERIFY(refId > 0);
    window->show();
    QVERIFY(window->fncSelectTab(2));
    const qint32 treeId = window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->Id();
    QVERIFY(treeId > 0);
    m_prompts->answerNext(prompt::Cancel);
    QVERIFY(!window->Unload());
    QCOMPARE(m_prompts->shown().size(), 1);
    // A refused close must leave the view with its tree open, or the user would be back at an
    // empty tab.
    QCOMPARE(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->Id(), treeId);
    QVERIFY(m_events.seen.isEmpty());
    m_prompts->answerNext(prompt::Ok);
    QVERIFY(window->Unload());
    QCOMPARE(m_events.seen, QStringList{QStringLiteral("Unload")});
    QCOMPARE(scalar(connection(), QStringLiteral("select count(*) from tblDossierReference where RefId = ?"), {refId}).toInt(),
             0);
}

void tst_frmDossier::optionsByDesktopProgramsAndRights_data()
{
    QTest::addColumn<bool>("mailProgram");
    QTest::addColumn<bool>("calendarProgram");
    // "" leaves rights off; otherwise who holds CreateShortcut.
    QTest::addColumn<QString>("shortcutHolders");
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("mail and calendar programs, rights off") << true << true << "" << true;
    QTest::newRow("no calendar program: no appointment, no task") << true << false << "" << true;
    QTest::newRow("no mail program: no mail") << false << true << "" << true;
    QTest::newRow("right held") << true << true << "tester" << true;
    QTest::newRow("right not held: nothing leaves, no drag") << true << true << "somebody" << false;
}

// Opens a window for each mix of desktop programs and rights and checks three things: which menu
// items are enabled, what the commands send, and what dragging the cover tab hands over. The
// commands are called directly, so a disabled item must also do nothing when its handler runs.
void tst_frmDossier::optionsByDesktopProgramsAndRights()
{
    QFETCH(bool, mailProgram);
    QFETCH(bool, calendarProgram);
    QFETCH(QString, shortcutHolders);
    QFETCH(bool, shortcut);
    FakeMailClient mail;
    mail.available = mailProgram;
    InstalledMail installed(&mail);
    FakeCalendarClient calendar;
    calendar.available = calendarProgram;
    CalendarClient::setInstance(&calendar);
    // Takes the calendar out again on every way out of the test, including a failing check, and
    // before the local fake is destroyed.
    const auto uninstall = qScopeGuard([] { CalendarClient::setInstance(nullptr); });
    clsSettings settings;
    settings.setDbConnection(connection());
    clsUserAuth rights;
    const bool inUse = !shortcutHolders.isEmpty();
    QVERIFY(settings.SaveSetting(QStringLiteral("Rights"), QStringLiteral("Use"), inUse ? QStringLiteral("1") : QStringLiteral("0")));
    if (inUse) {
        rights.setDbConnection(connection());
        rights.setUserName(QStringLiteral("tester"));
        // The right is stored before LoadRights reads it. The user is "tester", so the holder
        // "somebody" means that this user lacks the right.
        QVERIFY(rights.SaveRight(QStringLiteral("CreateShortcut"), shortcutHolders));
        QCOMPARE(rights.LoadRights(), 0);
    }
    const qint32 refId = makeDossier(QStringLiteral("17%1").arg(++m_serial));
    // Replaces the context with one that uses this test's rights; it runs before the dossier
    // opens, when the menu items get their state.
    auto window = openWindow(refId, QString(), [this, &rights](frmDossier &w) {
        w.setContext({.connection = connection(), .userAuth = &rights});
    });
    // The setting is in the shared database, so it is switched off again for the tests that
    // follow. The window goes on with the rights that were loaded before.
    QVERIFY(settings.SaveSetting(QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("0")));

    // Each item where the desktop has the program for it.
    QCOMPARE(window->menuItem(QStringLiteral("mnuMailDossier"))->isEnabled(), mailProgram);
    QCOMPARE(window->menuItem(QStringLiteral("mnuCreateAgenda"))->isEnabled(), calendarProgram);
    QCOMPARE(window->menuItem(QStringLiteral("mnuCreateTask"))->isEnabled(), calendarProgram);
    QCOMPARE(window->menuItem(QStringLiteral("mnuCreateShortCut"))->isEnabled(), shortcut);

    // The whole content of a shortcut file: the command and, as its parameter, type and RefId. For
    // RefId 42 the last line is Param=Klant;42.
    const QByteArray shortcutText = QStringLiteral("[Input]\r\nCommand=opendossier\r\nParam=Klant;%1\r\n").arg(refId).toUtf8();
    window->mnuMailDossier_Click();
    window->mnuCreateAgenda_Click();
    window->mnuCreateTask_Click();
    // value(0) gives a default entry when nothing was shown, so the message can be built from an
    // empty list too.
    QVERIFY2(m_prompts->shown().isEmpty(), qPrintable(m_prompts->shown().value(0).text));
    if (!shortcut) {
        // Without the right no shortcut leaves in any item.
        QVERIFY(mail.composedMessages.isEmpty());
        QVERIFY(calendar.openedItems.isEmpty());
    }
    if (shortcut && mailProgram) {
        QCOMPARE(mail.composedMessages.size(), 1);
        const FakeMailClient::Composed &sent = mail.composedMessages.first();
        QCOMPARE(sent.message.subject, QStringLiteral("Dossier van '%1'").arg(window->Description()));
        QCOMPARE(QFileInfo(sent.message.attachments.value(0)).fileName(), window->Description() + QStringLiteral(".edf"));
        // The bytes are compared as well as the name, as the attachment must be a working shortcut
        // to this dossier.
        QCOMPARE(sent.contents.value(0), shortcutText);
    } else {
        QVERIFY(mail.composedMessages.isEmpty());
        if (!mailProgram)
            QCOMPARE(window->fncCreateAppointment(frmDossier::kOutlookMail), frmDossier::kNotAvailable);
    }
    if (shortcut && calendarProgram) {
        // An appointment and a task, each carrying the shortcut inside.
        QCOMPARE(calendar.openedItems.size(), 2);
        // The agenda item was clicked before the task, so it is the first in the list.
        const QByteArray appointment = calendar.openedItems.at(0).contents;
        const QByteArray task = calendar.openedItems.at(1).contents;
        QVERIFY(appointment.contains("BEGIN:VEVENT\r\n"));
        QVERIFY(appointment.contains("SUMMARY:Afspraak voor " + window->Description().toUtf8() + "\r\n"));
        QVERIFY(appointment.contains("DTSTART:"));
        QVERIFY(task.contains("BEGIN:VTODO\r\n"));
        // The appointment has a title made from the description, whereas the task comes without
        // one.
        QVERIFY(!task.contains("SUMMARY:"));
        const QByteArray inside = shortcutText.toBase64();
        // The loop works on copies. A calendar file breaks long lines with CR LF and a blank, so
        // the Base64 text of the shortcut may be cut in two; joining the lines first lets it be
        // found whole.
        for (QByteArray item : {appointment, task}) {
            item.replace("\r\n ", ""); // long lines come folded
            QVERIFY(item.contains(inside));
            QVERIFY(item.contains("X-FILENAME=\"" + window->Description().toUtf8() + ".edf\""));
        }
        QCOMPARE(QFileInfo(calendar.openedItems.at(0).file).fileName(), window->Description() + QStringLiteral(".ics"));
        // The calendar program reads the file later: it stays.
        QVERIFY(QFileInfo::exists(calendar.openedItems.at(0).file));
    } else {
        QVERIFY(calendar.openedItems.isEmpty());
        if (!calendarProgram)
            QCOMPARE(window->fncCreateAppointment(frmDossier::kOutlookTask), frmDossier::kNotAvailable);
    }

    // Dragging the cover tab out hands over the shortcut as a file.
    QStringList dragged;
    QByteArray bytes;
    // Takes the place of the real drag, which would wait for a drop. It notes the files offered
    // and reads their bytes while the drag is still going on.
    window->setDragRunner([&](QDrag &drag) {
        for (const QUrl &url : drag.mimeData()->urls()) {
            dragged << url.toLocalFile();
            bytes = contentsOf(url.toLocalFile());
        }
        return Qt::CopyAction;
    });
    QTabBar *strip = window->findChild<QTabBar *>(QStringLiteral("TabStrip"));
    window->TabStrip_MouseDown(Qt::LeftButton, Qt::NoModifier, middleOf(strip, 1));
    // The pointer moves 20 pixels along with the left button down, which counts as a drag and not
    // as a click.
    window->TabStrip_MouseMove(Qt::LeftButton, middleOf(strip, 1) + 20);
    window->TabStrip_MouseUp(Qt::LeftButton, Qt::NoModifier, middleOf(strip, 1) + 20);
    if (!shortcut) {
        QVERIFY(dragged.isEmpty());
        QVERIFY(window->glbDragFile().isEmpty());
        return;
    }
    QCOMPARE(dragged.size(), 1);
    QCOMPARE(QFileInfo(dragged.first()).fileName(), window->Description() + QStringLiteral(".edf"));
    QCOMPARE(bytes, QStringLiteral("[Input]\r\nCommand=opendossier\r\nParam=Klant;%1\r\n").arg(refId).toUtf8());
    // Kept for a file manager that copies after the drop, until the window
    // goes.
    QVERIFY(QFileInfo::exists(window->glbDragFile()));
    // The folder's name is taken while the window exists; resetting the window must then remove
    // the folder together with its file.
    const QString folder = QFileInfo(window->glbDragFile()).absolutePath();
    window.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

// Places the shortcut in a chosen folder three times: with no folder chosen, with a free name, and
// with the name already taken. The first returns 0 in silence, the second confirms, and the third
// returns an error and leaves the existing file alone.
void tst_frmDossier::shortcutIntoAFolder()
{
    const qint32 refId = makeDossier(QStringLiteral("1011"));
    auto window = openWindow(refId);
    const QString target = m_folder.filePath(QStringLiteral("shortcuts"));
    QVERIFY(QDir().mkpath(target));
    const QString placed = target + QStringLiteral("/1011 Jansen.edf");

    // No folder chosen: nothing placed, nothing confirmed, nothing left.
    m_prompts->chooseFolderNext(QString());
    QCOMPARE(window->fncCreateShortcut(), 0);
    QCOMPARE(m_prompts->folderDialogs().size(), 1);
    QCOMPARE(m_prompts->folderDialogs().first().title,
             QStringLiteral("Selecteer de plaats waar de snelkoppeling moet worden geplaatst"));
    QVERIFY(m_prompts->shown().isEmpty());
    QCOMPARE(filesBelow(target), QStringList{});

    m_prompts->chooseFolderNext(target);
    QCOMPARE(window->fncCreateShortcut(), 0);
    QCOMPARE(filesBelow(target), QStringList{QStringLiteral("1011 Jansen.edf")});
    QCOMPARE(contentsOf(placed), QStringLiteral("[Input]\r\nCommand=opendossier\r\nParam=Klant;%1\r\n").arg(refId).toUtf8());
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().text, QStringLiteral("De snelkoppeling is aangemaakt."));

    // The name is taken: the failure is told, the file there stays.
    QVERIFY(writeFile(placed, "edited by hand"));
    m_prompts->clear();
    m_prompts->chooseFolderNext(target);
    // One message, under the application's title, and the text written by hand is still there: a
    // taken name is not overwritten.
    QVERIFY(window->fncCreateShortcut() != 0);
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().title, PromptService::applicationTitle());
    QCOMPARE(contentsOf(placed), QByteArray("edited by hand"));
    // Every action's folder went with it.
    QString temp;
    QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
    // The temporary folder belongs to this test program, so a folder named action-* left in it
    // could only come from the actions run here.
    QCOMPARE(QDir(temp).entryList({QStringLiteral("action-*")}, QDir::AllEntries), QStringList{});
}

// Copies a dossier to a folder that already has a "1012 Jansen" in it. The user is told and asked
// for another folder, and the copy goes to the second one.
void tst_frmDossier::copyToAFolderAsksAgainWhenTaken()
{
    const qint32 refId = makeDossier(QStringLiteral("1012"));
    auto window = openWindow(refId);
    QVERIFY(window->fncSelectTab(2));
    const QString file = m_folder.filePath(QStringLiteral("in/Brief.pdf"));
    QVERIFY(writeFile(file, "brief"));
    QCOMPARE(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject()->AddFiles({file}), 0);
    const QString taken = m_folder.filePath(QStringLiteral("export/taken"));
    const QString free = m_folder.filePath(QStringLiteral("export/free"));
    QVERIFY(QDir().mkpath(taken + QStringLiteral("/1012 Jansen")));
    QVERIFY(QDir().mkpath(free));

    m_prompts->chooseFolderNext(taken);
    m_prompts->chooseFolderNext(free);
    window->mnuCopyToWindows_Click();
    QCOMPARE(m_prompts->folderDialogs().size(), 2);
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.startsWith(QStringLiteral("Op deze locatie bevindt zich al een kopie")));
    // Only files are listed, so the empty folder made above does not count; the check is that the
    // copy wrote nothing into it.
    QCOMPARE(filesBelow(taken), QStringList{});
    // The files are copied while the window goes on; the wait cursor
    // goes when they are.
    QVERIFY(QApplication::overrideCursor());
    QTRY_VERIFY(!QApplication::overrideCursor());
    // The path shows how a copy is laid out: the dossier's description, then the tab's caption,
    // then the document's name.
    QCOMPARE(filesBelow(free), QStringList{QStringLiteral("1012 Jansen/Dossier/Brief.pdf")});
    QCOMPARE(contentsOf(free + QStringLiteral("/1012 Jansen/Dossier/Brief.pdf")), QByteArray("brief"));

    // Cancelled: the copy ends.
    m_prompts->clear();
    m_prompts->chooseFolderNext(QString());
    window->mnuCopyToWindows_Click();
    QVERIFY(m_prompts->shown().isEmpty());
}

// Sends a tab that was marked as changed to a server that is not there, and marks the dossier for
// copying. The window learns before opening that a server is in use, which makes the upload item
// visible.
void tst_frmDossier::forwardAndMarkForCopy()
{
    const qint32 refId = makeDossier(QStringLiteral("1013"));
    auto window = openWindow(refId, QString(), [](frmDossier &w) { w.setExServerActive(true); });
    const qint32 tabId = window->findChild<QTabBar *>(QStringLiteral("TabStrip"))->tabData(1).toString().mid(3).toInt();
    QCOMPARE(window->findChild<ctrlVoorblad *>(QStringLiteral("ctrlVoorblad"))->Sheet().fncSetTabChanged(tabId, true),
             0);
    QVERIFY(window->fncSelectTab(2));
    QAction *upload = window->menuItem(QStringLiteral("mnuUpload"));
    QVERIFY(upload->isVisible());
    QVERIFY(upload->isEnabled());

    // No server takes it: the tab stays marked, and the item stays.
    window->mnuUpload_Click();
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.contains(QStringLiteral("niet beschikbaar")));
    // The mark must survive the failure, because it is what tells that the tab still has to be
    // forwarded.
    QCOMPARE(scalar(connection(), QStringLiteral("select TabChanged from tblDossierRefTabs where RefTabId = ?"), {tabId})
                 .toString()
                 .trimmed(),
             QStringLiteral("1"));
    QVERIFY(upload->isEnabled());

    m_prompts->clear();
    window->mnuExport_Click();
    // The window makes no copy itself; it passes id, type and description to its owner.
    QCOMPARE(m_events.seen, QStringList{QStringLiteral("Mark:%1:Klant:1013 Jansen").arg(refId)});
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().text,
             QStringLiteral("Dossier is gemarkeerd om te kopieren naar de lokale omgeving.\r\n"
                            "Bij het afsluiten van Archivon zal dit dossier gekopieerd worden."));
}

// The delete item is enabled only for a dossier without tabs. Its state is worked out when the
// options menu opens, so the menu is opened again after the tabs are gone.
void tst_frmDossier::deleteOnlyWithoutTabs()
{
    const qint32 refId = makeDossier(QStringLiteral("1014"));
    auto window = openWindow(refId);
    QAction *remove = window->menuItem(QStringLiteral("mnuDeleteDossier"));
    window->cmdOptions_Click();
    window->findChild<QMenu *>(QStringLiteral("mnuOptions"))->hide();
    QVERIFY(!remove->isEnabled());
    // The tabs are deleted through the window's own cover sheet, so the window knows of it.
    for (const clsDossierTab &tab : window->findChild<ctrlVoorblad *>(QStringLiteral("ctrlVoorblad"))->Sheet().Tabs())
        QCOMPARE(window->findChild<ctrlVoorblad *>(QStringLiteral("ctrlVoorblad"))->Sheet().DeleteTab(tab.TabId()), 0);
    window->cmdOptions_Click();
    window->findChild<QMenu *>(QStringLiteral("mnuOptions"))->hide();
    QVERIFY(remove->isEnabled());

    m_prompts->answerNext(prompt::No);
    window->mnuDeleteDossier_Click();
    QVERIFY(m_events.seen.isEmpty());
    m_prompts->answerNext(prompt::Yes);
    window->mnuDeleteDossier_Click();
    QCOMPARE(m_events.seen, QStringList{QStringLiteral("Unload")});
    // The row is not removed: its DossierType turns negative, which marks the dossier as deleted.
    // A missing row would give 0 here and fail the check.
    QVERIFY(scalar(connection(), QStringLiteral("select DossierType from tblDossierReference where RefId = ?"), {refId})
                .toInt()
            < 0);
}

// Mails a tab's documents by way of pick mode: the command shows check boxes in the list, and the
// OK button sends what is checked and returns to browsing.
void tst_frmDossier::mailChosenDocumentsOfATab()
{
    FakeMailClient mail;
    InstalledMail installed(&mail);
    const qint32 refId = makeDossier(QStringLiteral("1015"));
    auto window = openWindow(refId);
    QVERIFY(window->fncSelectTab(2));
    DocumentView *view = window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject();
    const QString scan = m_folder.filePath(QStringLiteral("in/Scan.tif"));
    const QString offer = m_folder.filePath(QStringLiteral("in/Offerte.pdf"));
    QVERIFY(DocumentFixtures::writeTiff(scan, 2));
    QVERIFY(writeFile(offer, "%PDF offerte"));
    QCOMPARE(view->AddFiles({scan, offer}), 0);
    // The stored paths are noted beforehand, to check at the end that mailing used copies and did
    // not move or remove the originals.
    QStringList stored;
    for (const DocumentTreeNode &item : view->items())
        stored << view->fncFileOf(item);

    window->mnuMailSubDossier_Click();
    ctrlCorrespondence *documents = window->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"));
    QVERIFY(documents->pickMode());
    QTreeWidget *tree = documents->findChild<QTreeWidget *>(QStringLiteral("tvwItems"));
    // Checks each row, so both documents are chosen.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(0, Qt::Checked);
    documents->findChild<QPushButton *>(QStringLiteral("cmdPickOk"))->click();

    QCOMPARE(mail.composedMessages.size(), 1);
    const MailMessage &sent = mail.composedMessages.first().message;
    QCOMPARE(sent.subject, QStringLiteral("Doorsturen dossier"));
    QCOMPARE(sent.body, QStringLiteral("Doorsturen dossier:\r\nKlantnummer: 1015\r\nNaam: Jansen\r\nE-mail: jansen@example.nl"));
    QStringList names;
    for (const QString &path : sent.attachments)
        names << QFileInfo(path).fileName();
    // The PDF goes along under its own name, while the scan is not sent as a TIFF: the mail has a
    // Dossier.pdf instead, of three pages, one more than the scan's two.
    QCOMPARE(names, (QStringList{QStringLiteral("Offerte.pdf"), QStringLiteral("Dossier.pdf")}));
    QCOMPARE(DocumentFixtures::pdfPageCount(sent.attachments.last()), 3);
    // Back to browsing the tab, whose stored documents are all still there.
    QVERIFY(window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->BrowseMode());
    QVERIFY(!documents->pickMode());
    QVERIFY(view->Id() > 0);
    QCOMPARE(tree->topLevelItemCount(), 2);
    for (const QString &file : std::as_const(stored))
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
}

// Mails and prints the same two documents, a scan of two pages and a text note, through the
// document view. It shows that the view reaches the mail client, printer check and prompts that
// the window provides.
void tst_frmDossier::documentControlPrintsAndMails()
{
    FakeMailClient mail;
    FakeProcessRunner runner;
    runner.addProgram(QStringLiteral("lp"));
    // A runner of this test's own, which knows lp, so that its list of runs holds nothing from
    // other tests.
    ProcessRunner::setInstance(&runner);
    const qint32 refId = makeDossier(QStringLiteral("1016"));
    auto window = openWindow(refId);
    // Handed to this window directly; the mail client installed for the whole program is left as
    // it is.
    window->setMailClient(&mail);
    QVERIFY(window->fncSelectTab(2));
    DocumentView *view = window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject();
    const QString scan = m_folder.filePath(QStringLiteral("in/Aanvraag.tif"));
    const QString note = m_folder.filePath(QStringLiteral("in/Telefoon.txt"));
    QVERIFY(DocumentFixtures::writeTiff(scan, 2));
    QVERIFY(writeFile(note, "Belde om tien uur."));
    QCOMPARE(view->AddFiles({scan, note}), 0);
    QList<qint32> both;
    for (const DocumentTreeNode &item : view->items())
        both << item.treeItemId;

    // "Mailen": as stored, under their descriptions; "Mailen als PDF": the
    // scan's pages and the note's lines as PDF files.
    QCOMPARE(view->fncMailItems(both, false), 0);
    QCOMPARE(view->fncMailItems(both, true), 0);
    QCOMPARE(mail.composedMessages.size(), 2);
    QStringList names;
    for (const FakeMailClient::Composed &sent : std::as_const(mail.composedMessages)) {
        for (const QString &path : sent.message.attachments)
            names << QFileInfo(path).fileName();
    }
    // Two messages with two attachments each, in the order of the documents: first as stored, then
    // as PDF.
    QCOMPARE(names, (QStringList{"Aanvraag.tif", "Telefoon.txt", "Aanvraag.pdf", "Telefoon.pdf"}));
    QCOMPARE(mail.composedMessages.first().message.subject, QStringLiteral("Emailing: Aanvraag"));
    QVERIFY(mail.composedMessages.last().contents.first().startsWith("%PDF"));
    QVERIFY(mail.composedMessages.last().contents.last().startsWith("%PDF"));

    // "Afdrukken": no printer is said; otherwise the scan is drawn on the
    // printer chosen and the note goes to the print system.
    window->setPrinterCheck([] { return false; });
    QCOMPARE(view->fncPrintItems(both), 0);
    QCOMPARE(m_prompts->shown().last().text, QStringLiteral("Er zijn geen printers geïnstalleerd op deze machine."));
    QVERIFY(m_prompts->printDialogs().isEmpty());
    window->setPrinterCheck([] { return true; });
    const QString output = m_folder.filePath(QStringLiteral("printed.pdf"));
    // This is the printer object the print dialog works with, so setting it to write a PDF file
    // here makes the pages that are drawn countable.
    QPrinter &printer = PrintDlg::currentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    prompt::PrintDialogAnswer answer;
    answer.printerName = printer.printerName();
    m_prompts->choosePrintNext(answer);
    QCOMPARE(view->fncPrintItems(both), 0);
    // The shared runner goes back before the checks that follow, as the local one ends with this
    // test.
    ProcessRunner::setInstance(&m_runner);
    QCOMPARE(m_prompts->printDialogs().size(), 1);
    // The two pages are the scan's alone; the note went to the print system as the single recorded
    // run, with its stored file among the arguments.
    QCOMPARE(DocumentFixtures::pdfPageCount(output), 2);
    QCOMPARE(runner.runs().size(), 1);
    QVERIFY(runner.runs().first().arguments.contains(view->fncFileOf(view->items().last())));
}

// Gives the user the right to insert but not to delete, and checks that both views of the window
// follow the rights object they were opened with.
void tst_frmDossier::documentRightsComeFromTheRightsObject()
{
    clsSettings settings;
    settings.setDbConnection(connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("1")));
    clsUserAuth rights;
    rights.setDbConnection(connection());
    rights.setUserName(QStringLiteral("tester"));
    QVERIFY(rights.SaveRight(DocumentRights::kInsertDocuments, QStringLiteral("tester")));
    QVERIFY(rights.SaveRight(DocumentRights::kDeleteDocuments, QStringLiteral("somebody")));
    QCOMPARE(rights.LoadRights(), 0);
    const qint32 refId = makeDossier(QStringLiteral("1017"));
    auto window = openWindow(refId, QString(), [this, &rights](frmDossier &w) {
        w.setContext({.connection = connection(), .userAuth = &rights});
    });
    // Switched off again for the tests that follow; this window keeps the rights it was opened
    // with.
    QVERIFY(settings.SaveSetting(QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("0")));
    QVERIFY(window->fncSelectTab(2));
    const QString file = m_folder.filePath(QStringLiteral("in/Rechten.pdf"));
    QVERIFY(writeFile(file, "%PDF"));
    for (DocumentView *view : {window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject(),
                               &window->findChild<ctrlCorrespondence *>(QStringLiteral("ctrlCorMove"))->View()}) {
        QVERIFY(view->fncHasRight(DocumentRights::kInsertDocuments));
        QVERIFY(!view->fncHasRight(DocumentRights::kDeleteDocuments));
        // Nobody was given this right, which counts as not held while rights are in use.
        QVERIFY(!view->fncHasRight(DocumentRights::kMailDocuments));
    }
    DocumentView *view = window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject();
    QCOMPARE(view->fncAddDroppedFiles({file}, 0), 0);
    // The right is checked in the view's own command, not just in a menu, and the item must still
    // be in the list afterwards.
    QCOMPARE(view->fncDeleteItems({view->items().first().treeItemId}), DocumentView::kRefused);
    QCOMPARE(view->items().size(), 1);
}

// Exports a dossier in which the stored file of one tab is missing. The export goes on with the
// other tabs and returns the error at the end, so a failure early on is not hidden by a later
// success.
void tst_frmDossier::exportReturnsTheFirstFailure()
{
    const qint32 refId = makeDossier(QStringLiteral("1016"));
    auto window = openWindow(refId);
    const QString brief = m_folder.filePath(QStringLiteral("in/Weg.pdf"));
    const QString other = m_folder.filePath(QStringLiteral("in/Blijft.pdf"));
    QVERIFY(writeFile(brief, "weg"));
    QVERIFY(writeFile(other, "blijft"));
    // One view object serves the window's document tabs: it is fetched once and shows whichever
    // tab was selected last.
    DocumentView *view = window->findChild<ctrlTorMail *>(QStringLiteral("ctrlTorMail"))->DocumentObject();
    QVERIFY(window->fncSelectTab(2));
    QCOMPARE(view->AddFiles({brief}), 0);
    // Takes away the stored file but leaves its row, so the copy of position 2 has to fail.
    QVERIFY(QFile::remove(view->fncFileOf(view->items().first())));
    QVERIFY(window->fncSelectTab(4));
    QCOMPARE(view->AddFiles({other}), 0);

    const QString local = m_folder.filePath(QStringLiteral("local"));
    QVERIFY(QDir().mkpath(local));
    // The second tab went well; the first one's failure is the answer.
    QVERIFY(window->CopyTolocal(local) != 0);
    const QStringList exported = filesBelow(local);
    QCOMPARE(exported.size(), 1);
    QCOMPARE(contentsOf(local + QLatin1Char('/') + exported.first()), QByteArray("blijft"));
}

// Under a display of its own (ARCHIVON_SCREENSHOT names the PNG): a
// dossier opens, a file dropped on a tab is stored, listed and opened.
void tst_frmDossier::screenshot()
{
    const QString target = qEnvironmentVariable("ARCHIVON_SCREENSHOT");
    // Without the variable the test is skipped, so a normal run needs no display for it.
    if (target.isEmpty())
        QSKIP("ARCHIVON_SCREENSHOT names no picture to take");
    // The last number in the settings is 2, so the window opens on the first document tab, ready
    // to take the drop.
    const qint32 refId = makeDossier(QStringLiteral("1008"), QStringLiteral("40;40;7200;11000;0;2"));
    auto window = openWindow(refId);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QString file = m_folder.filePath(QStringLiteral("in/Brief aan Jansen.pdf"));
    QVERIFY(writeFile(file, "%PDF-1.4 brief"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QTreeWidget *tree = window->findChild<ctrlCorrespondence *>(QStringLiteral("ctlDocuments"))
                            ->findChild<QTreeWidget *>(QStringLiteral("tvwItems"));
    // The events go to the viewport, the widget inside a tree that receives mouse and drag input,
    // and their coordinates are counted from it.
    const QPoint at = tree->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    QCOMPARE(tree->topLevelItemCount(), 1);
    // Counted beforehand because the runner is shared with the other tests. The click and the
    // double click together must start one program, not two.
    const qsizetype opened = m_runner.started().size();
    const QPoint row = tree->visualItemRect(tree->topLevelItem(0)).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(m_runner.started().size(), opened + 1);
    tree->setCurrentItem(tree->topLevelItem(0));
    // Gives the window time to paint the selected row before the picture is taken.
    QTest::qWait(200);
    QVERIFY(window->grab().save(target));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmDossier)
#include "tst_frmDossier.moc"
