/*
 * Drives the checklist item editor through the handlers its menus call, with typed names and
 * description answers supplied in advance. The table test turns short text commands into handler
 * calls on one checklist, then compares the checklist itself, the lists the editor shows and
 * whether a change was reported. The two other tests look at which commands are enabled for a
 * selection, and at an editor that must refuse changes. Editor and checklist share the same object
 * by pointer, so edits are visible in the checklist without a save.
 */
#include "CheckListItems.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "clsCheckListType.h"

#include <QTest>

// Each row starts from a checklist's items and runs the commands of the
// item and description menus; then the item list, the items and the
// descriptions shown are compared.
//
// An item is written "Name|number|desc/desc" and read back as
// "Name:order:number:desc/desc"; a command is "sel 1" (choose entry 1),
// "new Name", "rename Name", "del", "up", "down", "num 3", "descsel 0",
// "descnew Text" (what the description dialog returns; "descnew" alone is
// a cancel) and "descdel".
class tst_CheckListItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void menusFollowTheSelection();
    void nothingWithoutTheRightOrAWholeChecklist();
};

namespace {

// Orders are handed out from 1 in the sequence of the lines. A part left out reads as empty or 0.
// Descriptions are kept in one tab-separated string, so the slashes of the test notation become
// tabs here and are turned back when the result is read.
void makeItems(clsCheckListType &checkList, const QStringList &lines)
{
    int order = 0;
    for (const QString &line : lines) {
        const QStringList part = line.split(QLatin1Char('|'));
        checkList.CreateField(++order, part.value(0), part.value(1).toInt(),
                              part.value(2).replace(QLatin1Char('/'), QLatin1Char('\t')));
    }
}

} // namespace

void tst_CheckListItems::commands_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("shown"); // the chosen item's descriptions
    QTest::addColumn<bool>("pending");

    // With no entry chosen X takes order 1, and A and B each move one down.
    QTest::newRow("new item with none chosen goes to the top")
        << QStringList{"A|1", "B|2"} << QStringList{"new X"}
        << QStringList{"X:1:1:", "A:2:1:", "B:3:2:"} << QStringList() << true;
    QTest::newRow("new item below the last goes to the end")
        << QStringList{"A|1", "B|2"} << QStringList{"sel 1", "new X"}
        << QStringList{"A:1:1:", "B:2:2:", "X:3:1:"} << QStringList() << true;
    // The command ends at its first blank, so the first step types two blanks and is refused,
    // while the last types " Brief" and keeps its blank.
    QTest::newRow("blanks only make no item, a leading blank stays")
        << QStringList{"A|1"} << QStringList{"new   ", "sel 0", "new  Brief"}
        << QStringList{"A:1:1:", " Brief:2:1:"} << QStringList() << true;
    // A new item becomes the chosen one, which this row depends on: X goes to the top, Y goes
    // below it, giving X, Y, A. Entry 1 is then Y and becomes Z, and moving entry 0 down gives Z,
    // X, A. Had X not stayed chosen, Y would have landed on top.
    QTest::newRow("two new items renamed and moved apart")
        << QStringList{"A|1"} << QStringList{"new X", "new Y", "sel 1", "rename Z", "sel 0", "down"}
        << QStringList{"Z:1:1:", "X:2:1:", "A:3:1:"} << QStringList() << true;
    // The choice travels with the item: C goes from entry 2 to 1 and, without being chosen again,
    // from 1 to 0.
    QTest::newRow("moves follow the list")
        << QStringList{"A|1", "B|1", "C|1"} << QStringList{"sel 2", "up", "up"}
        << QStringList{"C:1:1:", "A:2:1:", "B:3:1:"} << QStringList() << true;
    QTest::newRow("delete closes the gap")
        << QStringList{"A|1", "B|1", "C|1"} << QStringList{"sel 0", "del"}
        << QStringList{"B:1:1:", "C:2:1:"} << QStringList() << true;
    QTest::newRow("number chosen for the chosen item")
        << QStringList{"A|1", "B|1"} << QStringList{"sel 1", "num 3"}
        << QStringList{"A:1:1:", "B:2:3:"} << QStringList() << true;
    // Clicking the number already stored must not report a change, since just showing an item can
    // set the box to that value.
    QTest::newRow("showing the number is no change")
        << QStringList{"A|4"} << QStringList{"sel 0", "num 4"} << QStringList{"A:1:4:"} << QStringList() << false;
    QTest::newRow("number without a chosen item does nothing")
        << QStringList{"A|1"} << QStringList{"num 5"} << QStringList{"A:1:1:"} << QStringList() << false;
    // The new text goes directly below the chosen description: with "Brief" chosen, "Fax" lands
    // between it and "Nota".
    QTest::newRow("new description stored where it is shown")
        << QStringList{"A|1|Brief/Nota"} << QStringList{"sel 0", "descsel 0", "descnew Fax"}
        << QStringList{"A:1:1:Brief/Fax/Nota"} << QStringList{"Brief", "Fax", "Nota"} << true;
    QTest::newRow("new description at the top without a chosen one")
        << QStringList{"A|1|Brief"} << QStringList{"sel 0", "descnew Fax"} << QStringList{"A:1:1:Fax/Brief"}
        << QStringList{"Fax", "Brief"} << true;
    // The empty answer adds nothing and removes nothing, yet this row expects a change to be
    // reported.
    QTest::newRow("cancelled description dialog keeps the descriptions")
        << QStringList{"A|1|Brief"} << QStringList{"sel 0", "descnew"} << QStringList{"A:1:1:Brief"}
        << QStringList{"Brief"} << true;
    // Deleting goes by text and not by entry: choosing the second "Brief" removes entries 0 and 2,
    // leaving "Nota".
    QTest::newRow("a description there twice is removed twice")
        << QStringList{"A|1|Brief/Nota/Brief"} << QStringList{"sel 0", "descsel 2", "descdel"}
        << QStringList{"A:1:1:Nota"} << QStringList{"Nota"} << true;
    // X is the chosen item after it is made, so the shown list is empty although A still has
    // "Brief".
    QTest::newRow("a new item has number 1 and no descriptions")
        << QStringList{"A|2|Brief"} << QStringList{"sel 0", "new X"} << QStringList{"A:1:2:Brief", "X:2:1:"}
        << QStringList() << true;
}

void tst_CheckListItems::commands()
{
    QFETCH(QStringList, start);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, items);
    QFETCH(QStringList, shown);
    QFETCH(bool, pending);

    ScriptedPrompts prompts;
    clsCheckListType checkList;
    checkList.NewType();
    makeItems(checkList, start);
    CheckListItems model(prompts);
    model.setCheckList(&checkList);
    model.setAllowUpdate(true);
    model.fncShowCheckList(true);
    bool changed = false;
    // Set after the checklist is shown, so reports made while showing it do not count. The flag
    // latches: one report of a pending change is enough, and a later false does not clear it.
    model.setChanged([&changed](bool pendingNow) { changed = changed || pendingNow; });
    QString returned;
    QString askedFor;
    // Stands in for the description dialog. It reads the variable at the time of the call, so a
    // "descnew" step must fill it before calling the menu handler.
    model.setAskDescription([&returned, &askedFor](const QString &prmKey) {
        askedFor = prmKey;
        return returned;
    });

    for (const QString &step : std::as_const(steps)) {
        // Split at the first blank only, so a name may hold blanks of its own, also at its start.
        const qsizetype blank = step.indexOf(QLatin1Char(' '));
        const QString command = blank < 0 ? step : step.left(blank);
        const QString argument = blank < 0 ? QString() : step.mid(blank + 1);
        if (command == QLatin1String("sel")) {
            model.lstCheckListFields_Click(argument.toInt());
        } else if (command == QLatin1String("new")) {
            // The name must be queued before the handler runs, because the handler asks for it
            // during the call.
            prompts.typeNext(argument);
            model.mnuNewCItem_Click();
        } else if (command == QLatin1String("rename")) {
            prompts.typeNext(argument);
            model.mnuRenameCItem_Click();
        } else if (command == QLatin1String("del")) {
            model.mnuDelCItem_Click();
        } else if (command == QLatin1String("up")) {
            model.mnuCItemUp_Click();
        } else if (command == QLatin1String("down")) {
            model.mnuCItemDown_Click();
        } else if (command == QLatin1String("num")) {
            model.cmbNumberOfNeeded_Click(argument.toInt());
        } else if (command == QLatin1String("descsel")) {
            model.setSelectedDescription(argument.toInt());
        } else if (command == QLatin1String("descnew")) {
            returned = argument;
            model.mnuCitemDescNew_Click();
        } else if (command == QLatin1String("descdel")) {
            model.mnuCItemDescDel_Click();
        } else {
            // Fails the row at once, so a misspelt command cannot pass as a step that does
            // nothing.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // The list shows the item of Order k as entry k - 1.
    QStringList read;
    const QStringList names = model.itemEntries();
    // Together with the search below this shows that the orders run from 1 without gaps or
    // doubles: as many items as entries, and an item for each order.
    QCOMPARE(checkList.CheckListFields().size(), names.size());
    for (int entry = 0; entry < names.size(); ++entry) {
        // Looked up by order, because the place of an item in the container need not be its place
        // in the list.
        const clsField *item = nullptr;
        for (const clsField &each : checkList.CheckListFields()) {
            if (each.Order() == entry + 1)
                item = &each;
        }
        // Ends the test when no item was found, before the pointer is used.
        QVERIFY2(item, qPrintable(QStringLiteral("no item of order %1").arg(entry + 1)));
        QCOMPARE(item->FieldDescription(), names.at(entry));
        read << QStringLiteral("%1:%2:%3:%4")
                    .arg(item->FieldDescription())
                    .arg(item->Order())
                    .arg(item->NumberToRecieve())
                    .arg(QString(item->DescriptionsToCheck()).replace(QLatin1Char('\t'), QLatin1Char('/')));
    }
    QCOMPARE(read, items);
    QCOMPARE(model.descriptionEntries(), shown);
    QCOMPARE(changed, pending);
}

void tst_CheckListItems::menusFollowTheSelection()
{
    ScriptedPrompts prompts;
    clsCheckListType checkList;
    checkList.NewType();
    makeItems(checkList, {"A|1|Brief", "B|1", "C|1"});
    CheckListItems model(prompts);
    model.setCheckList(&checkList);
    model.setAllowUpdate(true);
    model.fncShowCheckList(true);

    CheckListItems::ItemMenu menu = model.itemMenu();
    // Nothing is chosen yet: new and rename are on offer, while delete and the moves wait for an
    // item.
    QVERIFY(menu.newItem && menu.rename && !menu.remove && !menu.up && !menu.down);
    QVERIFY(!model.detailsEnabled());
    model.lstCheckListFields_Click(0);
    menu = model.itemMenu();
    QVERIFY(menu.remove && !menu.up && menu.down);
    QVERIFY(model.detailsEnabled());
    QCOMPARE(model.numberShown(), 1);
    // Choosing an item does not choose one of its descriptions, so deleting a description stays
    // off until the next step.
    QVERIFY(!model.descriptionMenuDelete());
    model.setSelectedDescription(0);
    QVERIFY(model.descriptionMenuDelete());
    model.lstCheckListFields_Click(2);
    menu = model.itemMenu();
    // Entry 2 is the last of three, so it can move up but not down; entry 0 above was the reverse.
    QVERIFY(menu.up && !menu.down);
    // Once usable, the details stay so.
    model.mnuDelCItem_Click();
    QVERIFY(model.detailsEnabled());
    QCOMPARE(model.selectedItem(), -1);
}

void tst_CheckListItems::nothingWithoutTheRightOrAWholeChecklist()
{
    ScriptedPrompts prompts;
    // The first pass has a complete checklist without the right to update, the second has the
    // right but an incomplete checklist. Either one alone must block the changes.
    for (const bool complete : {true, false}) {
        clsCheckListType checkList;
        checkList.NewType();
        makeItems(checkList, {"A|1|Brief", "B|1"});
        CheckListItems model(prompts);
        model.setCheckList(&checkList);
        model.setAllowUpdate(!complete);
        model.fncShowCheckList(complete);
        bool changed = false;
        model.setChanged([&changed](bool pendingNow) { changed = changed || pendingNow; });
        model.lstCheckListFields_Click(0);
        model.cmbNumberOfNeeded_Click(5);
        // A name is ready in case the prompt does open, so a missing check would add an item and
        // fail the size comparison below.
        prompts.typeNext(QStringLiteral("X"));
        model.mnuNewCItem_Click();
        model.mnuCItemDown_Click();
        QCOMPARE(checkList.CheckListFields().size(), 2);
        QCOMPARE(checkList.CheckListFields().first().NumberToRecieve(), 1);
        QCOMPARE(checkList.CheckListFields().first().Order(), 1);
        QVERIFY(!changed);
        // An incomplete checklist is never written over the stored one.
        if (!complete) {
            QVERIFY(!model.btnSaveChecklist_Click());
            // The refused save tells the user so with exactly one message.
            QCOMPARE(prompts.shown().size(), 1);
        }
        // Drops the name that was not used and the messages shown, so the second pass starts its
        // counts from zero.
        prompts.clear();
    }
}

ARCHIVON_TEST_APPLESS_MAIN(tst_CheckListItems)
#include "tst_CheckListItems.moc"
