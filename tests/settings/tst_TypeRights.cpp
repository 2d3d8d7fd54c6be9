/*
 * Checks, against a real database and without a window, how TypeRights turns picked tree items and
 * selected lines into the ;-separated lists held by a clsDossierType. A table of rows drives one
 * test body: it seeds a list, shows it, adds, deletes, and then compares both the stored text and
 * the displayed lines. Groups are stored in upper case and users in lower case, and that case
 * alone tells them apart in a stored list. The database is made once and shared, so each row
 * creates a type under a code of its own.
 */
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TypeRights.h"
#include "clsDossierType.h"

#include <QTest>

// The three lists of users and groups of a dossier type as the rights
// sub-page edits them: what is stored and what lstUsers shows after adding
// and deleting.
class tst_TypeRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lists_data();
    void lists();
    void loadingATypeShowsItsCabinetList();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void tst_TypeRights::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    // QVERIFY2 returns from this function on failure, so m_db is filled only once the schema is in
    // place.
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
}

namespace {

// "user:Jan,usergroup:Sales" as picked tree items.
QList<DocumentTreeNode> picked(const QString &items)
{
    QList<DocumentTreeNode> nodes;
    // Skipping empty parts makes an empty string give no nodes at all instead of one nameless
    // node.
    for (const QString &item : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        DocumentTreeNode node;
        node.itemType = item.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so "user:" yields a node of kind "user" with an
        // empty description, which is what the row about an item without a name needs.
        node.description = item.section(QLatin1Char(':'), 1);
        nodes << node;
    }
    return nodes;
}

// "0,2" becomes the indexes 0 and 2, and an empty string becomes an empty list, which stands for a
// delete with nothing selected.
QList<int> lines(const QString &indexes)
{
    QList<int> result;
    for (const QString &index : indexes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        result << index.toInt();
    return result;
}

} // namespace

void tst_TypeRights::lists_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("stored");   // the tag's list before
    QTest::addColumn<QString>("added");    // picked items
    QTest::addColumn<QString>("deleted");  // line indexes, after the adding
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("after");    // the list after
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("adding to an empty list stores just the entry")
        << "Show" << "" << "user:Jan" << "" << true << "jan" << QStringList{"Jan"};
    // The stored text keeps the order of adding and puts the group in upper case, while the new
    // line shows the name as it was picked, with the suffix for a group.
    QTest::newRow("a second entry follows after one ;")
        << "Show" << "jan" << "usergroup:Sales" << "" << true << "jan;SALES" << QStringList{"jan", "Sales (groep)"};
    QTest::newRow("a user already listed is listed twice")
        << "Open" << "jan" << "user:jan" << "" << true << "jan;jan" << QStringList{"jan", "jan"};
    QTest::newRow("an item of another kind is passed over")
        << "Show" << "" << "userpost:Post,user:Piet" << "" << true << "piet" << QStringList{"Piet"};
    QTest::newRow("an item without a name is passed over")
        << "Show" << "" << "user:" << "" << true << "" << QStringList{};
    QTest::newRow("a stored group shows in lower case")
        << "Create" << "SALES;piet" << "" << "" << true << "SALES;piet" << QStringList{"piet", "sales (groep)"};
    QTest::newRow("the tag in any case")
        << "CREATE" << "" << "usergroup:Beheer" << "" << true << "BEHEER" << QStringList{"Beheer (groep)"};
    // The lines are sorted for display, so the order differs from the stored one: "SALES;sales"
    // shows "sales" at 0 and "sales (groep)" at 1. Index 1 therefore removes the first stored
    // entry, not the second.
    QTest::newRow("deleting a group keeps the user of that name")
        << "Show" << "SALES;sales" << "" << "1" << true << "sales" << QStringList{"sales"};
    QTest::newRow("deleting a user keeps the group of that name")
        << "Show" << "SALES;sales" << "" << "0" << true << "SALES" << QStringList{"sales (groep)"};
    QTest::newRow("of two equal entries one goes")
        << "Show" << "jan;piet;jan" << "" << "0" << true << "piet;jan" << QStringList{"jan", "piet"};
    QTest::newRow("every selected line goes at once")
        << "Open" << "an;BEHEER;kees" << "" << "0,2" << true << "BEHEER" << QStringList{"beheer (groep)"};
    // "An" sorts before "kees", so the line just added is at index 0 and the delete takes that one
    // away again.
    QTest::newRow("a line added and deleted again")
        << "Show" << "kees" << "user:An" << "0" << true << "kees" << QStringList{"kees"};
    QTest::newRow("no line selected removes nothing")
        << "Show" << "an;kees" << "" << "" << true << "an;kees" << QStringList{"an", "kees"};
    QTest::newRow("the last entry deleted leaves an empty list")
        << "Show" << "kees" << "" << "0" << true << "" << QStringList{};
    QTest::newRow("an unknown tag shows the line and stores nothing")
        << "Other" << "" << "user:Jan" << "" << true << "" << QStringList{"Jan"};
    QTest::newRow("without the right nothing changes")
        << "Show" << "kees" << "user:Jan" << "0" << false << "kees" << QStringList{"kees"};
}

void tst_TypeRights::lists()
{
    QFETCH(QString, tag);
    QFETCH(QString, stored);
    QFETCH(QString, added);
    QFETCH(QString, deleted);
    QFETCH(bool, allowed);
    QFETCH(QString, after);
    QFETCH(QStringList, shown);

    clsDossierType type;
    type.setDbConnection(m_db->connection());
    // Static, so that it runs on over all data rows: the types stay in the shared database, and
    // each row needs a code not used before (T1, T2 and so on).
    static int made = 0;
    QCOMPARE(type.CreateType(QStringLiteral("T%1").arg(++made), QStringLiteral("Type")), 0);
    // The other two lists must stay as they are.
    type.setShow(QStringLiteral("SHOWN"));
    type.setOpenDossier(QStringLiteral("OPENED"));
    type.setCreate(QStringLiteral("CREATED"));
    TypeRights rights;
    rights.setType(&type);
    rights.setAllowUpdate(allowed);
    int changed = 0;
    rights.setChanged([&changed] { ++changed; });
    // Compares without regard to case, as the row with "CREATE" needs. A tag that matches none of
    // the three, such as "Other", leaves the type untouched.
    const auto set = [&type](const QString &which, const QString &list) {
        if (which.toLower() == QLatin1String("show"))
            type.setShow(list);
        else if (which.toLower() == QLatin1String("open"))
            type.setOpenDossier(list);
        else if (which.toLower() == QLatin1String("create"))
            type.setCreate(list);
    };
    set(tag, stored);

    // Has to come before adding or deleting, because it chooses the list that those two calls work
    // on. The tag is kept in the case it was given.
    QCOMPARE(rights.fncShowRightsList(tag), 0);
    QCOMPARE(rights.glbRightsListTag(), tag);
    if (!added.isEmpty())
        rights.cmdAdd_Click(picked(added));
    // An empty column normally means that delete is not called. The row whose name starts with "no
    // line" is the exception: it calls delete with an empty selection.
    if (!deleted.isEmpty() || QByteArray(QTest::currentDataTag()).startsWith("no line"))
        rights.cmdDelete_Click(lines(deleted));

    QCOMPARE(rights.listOf(tag), after);
    QCOMPARE(rights.lineTexts(), shown);
    for (const char *other : {"Show", "Open", "Create"}) {
        if (QString::fromLatin1(other).compare(tag, Qt::CaseInsensitive) != 0)
            QCOMPARE(rights.listOf(QLatin1String(other)).isEmpty(), false);
    }
    // Every change asks for the type to be saved, even one of nothing.
    QCOMPARE(changed > 0, allowed && (!added.isEmpty() || !deleted.isEmpty()
                                      || QByteArray(QTest::currentDataTag()).startsWith("no line")));
}

void tst_TypeRights::loadingATypeShowsItsCabinetList()
{
    clsDossierType type;
    type.setDbConnection(m_db->connection());
    QCOMPARE(type.CreateType(QStringLiteral("LOADED"), QStringLiteral("Geladen")), 0);
    type.setShow(QStringLiteral("BEHEER;jan"));
    TypeRights rights;
    rights.setType(&type);
    // Only the Show list was filled, so the Open list of the same type must come up without lines.
    rights.fncShowRightsList(QStringLiteral("Open"));
    QVERIFY(rights.lineTexts().isEmpty());
    rights.fncShowRightsList(QStringLiteral("show"));
    QCOMPARE(rights.lineTexts(), (QStringList{"beheer (groep)", "jan"}));
    rights.clear();
    QVERIFY(rights.lines().isEmpty());
}

ARCHIVON_TEST_APPLESS_MAIN(tst_TypeRights)
#include "tst_TypeRights.moc"
