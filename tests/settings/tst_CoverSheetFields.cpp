/*
 * Exercises the editor of a dossier type's fields, which keeps three lists in step: all fields,
 * those in the description and those used for searching. The table test builds a type, loads it
 * into the editor, replays text commands as menu calls and then compares the type's own fields
 * with the lists and the key-field box. Answers to questions are queued before the call that asks
 * them. Further tests cover the menus for a selection, the limit on the number of fields, and the
 * cases in which nothing may change.
 */
#include "CoverSheetFields.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "clsDossierType.h"

#include <QTest>

using List = CoverSheetFields::List;

// Each row starts from a type's fields and runs the commands a user gives
// through the context menus; then the lists, the fields and the key-field
// box are compared.
//
// A field is written "Name|position|index|key" (missing parts are 0); a
// command "sel F 2" (select entry 2 of the field list; D and I for the
// description and search-field lists), "new Name", "rename Name", "del",
// "del yes" / "del no" (the answer to the key-field question), "up",
// "down", "key yes" / "key no", "nokey yes", "desc+", "desc-", "descup",
// "descdown", "index+", "index-". A field is read back as
// "Name:order:position:index:key".
class tst_CoverSheetFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void menusFollowTheSelection();
    void theLimitIsThirtyFields();
    void nothingWithoutTheRightOrAType();
};

namespace {

// The notation and the call differ in sequence: "A|1|0|1" is position 1, index 0, key 1, but the
// call takes key, index and position. Orders run from 1 in the sequence of the lines, and a part
// left out becomes 0, which for a position means not in the description.
void makeFields(clsDossierType &type, const QStringList &lines)
{
    int order = 0;
    for (const QString &line : lines) {
        const QStringList part = line.split(QLatin1Char('|'));
        type.CreateField(++order, part.value(0), part.value(3).toInt(), part.value(2).toInt(), part.value(1).toInt());
    }
}

} // namespace

void tst_CoverSheetFields::commands_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("fields");      // field list, as "Name:order:position:index:key"
    QTest::addColumn<QStringList>("description"); // description list
    QTest::addColumn<QStringList>("index");       // search-field list
    QTest::addColumn<QString>("external");
    QTest::addColumn<bool>("pending");

    // The text the box shows when no field is the key field.
    const QString automatic = QStringLiteral("(automatisch)");
    // Unlike a new checklist item, which goes to the top, a new field with nothing selected is
    // added after the last one.
    QTest::newRow("new field with none selected goes to the end")
        << QStringList{"A", "B", "C"} << QStringList{"new X"}
        << QStringList{"A:1:0:0:0", "B:2:0:0:0", "C:3:0:0:0", "X:4:0:0:0"} << QStringList() << QStringList()
        << automatic << true;
    // Entry 2 is C with order 3, so X takes 4 while D and E go from 4 and 5 to 5 and 6.
    QTest::newRow("new field below the third moves the rest down")
        << QStringList{"A", "B", "C", "D", "E"} << QStringList{"sel F 2", "new X"}
        << QStringList{"A:1:0:0:0", "B:2:0:0:0", "C:3:0:0:0", "X:4:0:0:0", "D:5:0:0:0", "E:6:0:0:0"}
        << QStringList() << QStringList() << automatic << true;
    // The new field is selected after it is made, and the rename must reach it by its place and
    // not by its name, or the first A would change too.
    QTest::newRow("a name used twice makes two fields, each renamed on its own")
        << QStringList{"A", "B"} << QStringList{"sel F 0", "new A", "rename Z"}
        << QStringList{"A:1:0:0:0", "Z:2:0:0:0", "B:3:0:0:0"} << QStringList() << QStringList() << automatic << true;
    // Gives A, X, Y first. X then joins the description and Y the search fields, and moving X down
    // swaps orders 2 and 3. Both marks must stay with their own field, so two fields not yet saved
    // may not be mixed up.
    QTest::newRow("two new fields are edited apart")
        << QStringList{"A"} << QStringList{"new X", "new Y", "sel F 1", "desc+", "sel F 2", "index+", "sel F 1", "down"}
        << QStringList{"A:1:0:0:0", "Y:2:0:1:0", "X:3:1:0:0"} << QStringList{"X"} << QStringList{"Y"} << automatic
        << true;
    // Deleting Q takes it out of all three lists and closes both numberings: B goes from order 2
    // and position 2 to 1 and 1, and C from order 3 to 2.
    QTest::newRow("renamed search and description field deleted from all lists")
        << QStringList{"A|1|1", "B|2", "C|0|1"} << QStringList{"sel F 0", "rename Q", "del"}
        << QStringList{"B:1:1:0:0", "C:2:0:1:0"} << QStringList{"B"} << QStringList{"C"} << automatic << true;
    QTest::newRow("deleting the only key field, yes")
        << QStringList{"A|1|1|1", "B"} << QStringList{"sel F 0", "del yes"} << QStringList{"B:1:0:0:0"}
        << QStringList() << QStringList() << automatic << true;
    // The answer does not stop the deletion: A is gone after "no" just as after "yes", and the box
    // falls back to the automatic text.
    QTest::newRow("deleting the key field, no, still shows no key field")
        << QStringList{"A|0|0|1", "B"} << QStringList{"sel F 0", "del no"} << QStringList{"B:1:0:0:0"}
        << QStringList() << QStringList() << automatic << true;
    // Making B the key field must clear the mark on A, since a type has at most one.
    QTest::newRow("key field B after A leaves exactly one")
        << QStringList{"A", "B"} << QStringList{"sel F 0", "key yes", "sel F 1", "key yes"}
        << QStringList{"A:1:0:0:0", "B:2:0:0:1"} << QStringList() << QStringList() << "B" << true;
    // Choosing B and then declining must leave the type without a reported change as well as
    // without a key field.
    QTest::newRow("key field question answered no changes nothing")
        << QStringList{"A", "B"} << QStringList{"sel F 1", "key no"} << QStringList{"A:1:0:0:0", "B:2:0:0:0"}
        << QStringList() << QStringList() << automatic << false;
    // Clears the mark and leaves the field itself in place, in contrast to deleting it.
    QTest::newRow("no key field at all")
        << QStringList{"A|0|0|1", "B"} << QStringList{"sel F 0", "nokey yes"} << QStringList{"A:1:0:0:0", "B:2:0:0:0"}
        << QStringList() << QStringList() << automatic << true;
    // Entry 1 of the description is B. Its position becomes 0, C goes from 3 to 2 and D from 4 to
    // 3, while the field orders stay as they were.
    QTest::newRow("removing position 2 of 4 closes the gap")
        << QStringList{"A|1", "B|2", "C|3", "D|4"} << QStringList{"sel D 1", "desc-"}
        << QStringList{"A:1:1:0:0", "B:2:0:0:0", "C:3:2:0:0", "D:4:3:0:0"} << QStringList{"A", "C", "D"}
        << QStringList() << automatic << true;
    QTest::newRow("moving up swaps two orders")
        << QStringList{"A", "B", "C"} << QStringList{"sel F 2", "up"}
        << QStringList{"A:1:0:0:0", "C:2:0:0:0", "B:3:0:0:0"} << QStringList() << QStringList() << automatic << true;
    // The description list is sorted by position, so it starts as B, A, C and entry 1 is A. Moving
    // it up gives A position 1 and B position 2; orders are not touched.
    QTest::newRow("moving up in the description swaps two positions")
        << QStringList{"A|2", "B|1", "C|3"} << QStringList{"sel D 1", "descup"}
        << QStringList{"A:1:1:0:0", "B:2:2:0:0", "C:3:3:0:0"} << QStringList{"A", "B", "C"} << QStringList()
        << automatic << true;
    QTest::newRow("moving down in the description")
        << QStringList{"A|1", "B|2"} << QStringList{"sel D 0", "descdown"} << QStringList{"A:1:2:0:0", "B:2:1:0:0"}
        << QStringList{"B", "A"} << QStringList() << automatic << true;
    // No step is needed: loading sorts the description list by position and leaves stored
    // positions 3, 1 and 2 alone, as they have no gap.
    QTest::newRow("stored positions out of order are listed in position order")
        << QStringList{"A|3", "B|1", "C|2"} << QStringList()
        << QStringList{"A:1:3:0:0", "B:2:1:0:0", "C:3:2:0:0"} << QStringList{"B", "C", "A"} << QStringList()
        << automatic << false;
    // Loading turns positions 1 and 4 into 1 and 2 without reporting a change. Adding B once more
    // does nothing, because it is already in the description.
    QTest::newRow("stored positions with a gap are numbered anew")
        << QStringList{"A|1", "B|4"} << QStringList{"sel F 2", "sel F 1", "desc+"}
        << QStringList{"A:1:1:0:0", "B:2:2:0:0"} << QStringList{"A", "B"} << QStringList() << automatic << false;
    // Both additions go after what is there: B gets position 2 behind A and comes second in the
    // search-field list.
    QTest::newRow("added to the description and the search fields at the end")
        << QStringList{"A|1|1", "B"} << QStringList{"sel F 1", "desc+", "index+"}
        << QStringList{"A:1:1:1:0", "B:2:2:1:0"} << QStringList{"A", "B"} << QStringList{"A", "B"} << automatic
        << true;
    QTest::newRow("removed from the search fields")
        << QStringList{"A|0|1", "B|0|1"} << QStringList{"sel I 0", "index-"} << QStringList{"A:1:0:0:0", "B:2:0:1:0"}
        << QStringList() << QStringList{"B"} << automatic << true;
    // Everything after the first blank is the name, so three blanks are typed here and refused.
    QTest::newRow("a blank name is no name")
        << QStringList{"A"} << QStringList{"new    "} << QStringList{"A:1:0:0:0"} << QStringList() << QStringList()
        << automatic << false;
    // The box shows the name of the key field, so a rename must refresh it along with the field
    // list.
    QTest::newRow("the key field keeps its new name in the box")
        << QStringList{"A|0|0|1"} << QStringList{"sel F 0", "rename Nummer"} << QStringList{"Nummer:1:0:0:1"}
        << QStringList() << QStringList() << "Nummer" << true;
    QTest::newRow("rename without a field selected does nothing")
        << QStringList{"A"} << QStringList{"rename Z"} << QStringList{"A:1:0:0:0"} << QStringList() << QStringList()
        << automatic << false;
}

void tst_CoverSheetFields::commands()
{
    QFETCH(QStringList, start);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, description);
    QFETCH(QStringList, index);
    QFETCH(QString, external);
    QFETCH(bool, pending);

    ScriptedPrompts prompts;
    clsDossierType type;
    // An id other than 0 marks the type as loaded; with 0 the editor refuses to change anything.
    type.setDossierId(7);
    makeFields(type, start);
    CoverSheetFields model(prompts);
    model.setType(&type);
    model.setAllowUpdate(true);
    int changes = 0;
    // Set before loading, so a report made by the load itself would be counted and fail the rows
    // that expect no change.
    model.setChanged([&changes] { ++changes; });
    model.load();
    // "sel F 2" etc. are no changes; a gap numbered anew at load is none.
    for (const QString &step : std::as_const(steps)) {
        const qsizetype blank = step.indexOf(QLatin1Char(' '));
        const QString command = blank < 0 ? step : step.left(blank);
        const QString argument = blank < 0 ? QString() : step.mid(blank + 1);
        // Queues the answer to the next question and must run before the menu call that asks it.
        // Any argument other than "yes" counts as No.
        const auto answer = [&prompts, &argument] {
            prompts.answerNext(argument == QLatin1String("yes") ? prompt::Yes : prompt::No);
        };
        if (command == QLatin1String("sel")) {
            // The argument is a letter, a blank and the entry: "D 1" picks the description list
            // and, from its third character on, entry 1.
            const List list = argument.startsWith(QLatin1Char('F'))   ? List::Fields
                              : argument.startsWith(QLatin1Char('D')) ? List::Description
                                                                      : List::Index;
            model.setSelected(list, argument.mid(2).toInt());
        } else if (command == QLatin1String("new")) {
            prompts.typeNext(argument);
            model.mnuNewField_Click();
        } else if (command == QLatin1String("rename")) {
            prompts.typeNext(argument);
            model.mnuRenameField_Click();
        } else if (command == QLatin1String("del")) {
            // A plain "del" queues no answer, as it is meant for fields that raise no question;
            // with "yes" or "no" the field is the key field.
            if (!argument.isEmpty())
                answer();
            model.mnuDelField_Click();
        } else if (command == QLatin1String("up")) {
            model.mnuUp_Click();
        } else if (command == QLatin1String("down")) {
            model.mnuDown_Click();
        } else if (command == QLatin1String("key")) {
            answer();
            model.mnuSetExternal_Click();
        } else if (command == QLatin1String("nokey")) {
            answer();
            model.mnuDelExternal_Click();
        } else if (command == QLatin1String("desc+")) {
            model.mnuAddDesc_Click();
        } else if (command == QLatin1String("desc-")) {
            model.mnuDelFromDesc_Click();
        } else if (command == QLatin1String("descup")) {
            model.mnuUpFromDesc_Click();
        } else if (command == QLatin1String("descdown")) {
            model.mnuDownFromDesc_Click();
        } else if (command == QLatin1String("index+")) {
            model.mnuAddIndex_Click();
        } else if (command == QLatin1String("index-")) {
            model.mnuDelIndex_Click();
        } else {
            // An unknown word ends the row as a failure, so a typing error in the table is not
            // taken for a step without effect.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // The field list shows the field of Order k as entry k - 1.
    QStringList read;
    const QStringList names = model.entries(List::Fields);
    for (int entry = 0; entry < names.size(); ++entry) {
        // Searched by order, since the container may hold the fields in another sequence than the
        // list shows them.
        const clsField *field = nullptr;
        for (const clsField &each : type.DossierFields()) {
            if (each.Order() == entry + 1)
                field = &each;
        }
        // Leaves the test before a null pointer is read when the orders have a gap.
        QVERIFY2(field, qPrintable(QStringLiteral("no field of order %1").arg(entry + 1)));
        QCOMPARE(field->FieldDescription(), names.at(entry));
        // The position is kept as text in the field's description, so it is turned into a number
        // here; an empty text reads as 0.
        read << QStringLiteral("%1:%2:%3:%4:%5")
                    .arg(field->FieldDescription())
                    .arg(field->Order())
                    .arg(field->Description().toInt())
                    .arg(field->FieldIsIndex())
                    .arg(field->FieldIsExternal());
    }
    // Equal sizes rule out a field that no entry of the list stands for, which the loop by itself
    // would miss.
    QCOMPARE(type.DossierFields().size(), names.size());
    QCOMPARE(read, fields);
    QCOMPARE(model.entries(List::Description), description);
    QCOMPARE(model.entries(List::Index), index);
    QCOMPARE(model.externalIdText(), external);
    // What counts is whether a change was reported, not how often, so a command may report more
    // than once.
    QCOMPARE(changes > 0, pending);
}

void tst_CoverSheetFields::menusFollowTheSelection()
{
    ScriptedPrompts prompts;
    clsDossierType type;
    type.setDossierId(7);
    // A is the key field and in both other lists, B is in the description only, and C is in
    // neither, so the selections below meet each menu entry both on and off.
    makeFields(type, {"A|1|1|1", "B|2", "C"});
    CoverSheetFields model(prompts);
    model.setType(&type);
    model.setAllowUpdate(true);
    model.load();

    CoverSheetFields::FieldMenu menu = model.fieldMenu();
    // Without a selection only a new field can be made; here, unlike for checklist items, rename
    // is off too.
    QVERIFY(menu.newField && !menu.rename && !menu.remove && !menu.up && !menu.down);
    model.setSelected(List::Fields, 0);
    menu = model.fieldMenu();
    QVERIFY(menu.rename && menu.remove && !menu.up && menu.down);
    // A already is the key field, in the description and among the search fields, so what is left
    // to offer is taking the key mark away.
    QVERIFY(!menu.setExternal && menu.delExternal && !menu.addDesc && !menu.addIndex);
    model.setSelected(List::Fields, 2);
    menu = model.fieldMenu();
    // C is the last field and has no marks, so the offers are the reverse of those for A.
    QVERIFY(menu.up && !menu.down && menu.setExternal && !menu.delExternal && menu.addDesc && menu.addIndex);

    // Each list has a selection of its own: C is selected in the field list, yet nothing is in the
    // description list.
    QVERIFY(!model.descMenu().remove);
    model.setSelected(List::Description, 0);
    // The description holds A and B, so A can move down but not up, and B the other way round.
    QVERIFY(model.descMenu().remove && !model.descMenu().up && model.descMenu().down);
    model.setSelected(List::Description, 1);
    QVERIFY(model.descMenu().up && !model.descMenu().down);
    QVERIFY(!model.indexMenuDelete());
    model.setSelected(List::Index, 0);
    QVERIFY(model.indexMenuDelete());
}

void tst_CoverSheetFields::theLimitIsThirtyFields()
{
    ScriptedPrompts prompts;
    clsDossierType type;
    type.setDossierId(7);
    QStringList thirty;
    for (int i = 1; i <= 30; ++i)
        thirty << QStringLiteral("F%1").arg(i);
    // Thirty fields are allowed, so the type is filled exactly to its limit and the next one must
    // be refused.
    makeFields(type, thirty);
    CoverSheetFields model(prompts);
    model.setType(&type);
    model.setAllowUpdate(true);
    model.load();
    prompts.typeNext(QStringLiteral("One too many"));
    model.mnuNewField_Click();
    QCOMPARE(type.DossierFields().size(), 30);
    // The limit is checked before the name is asked for, so the user does not type a name in vain;
    // the queued one stays unused.
    QVERIFY(prompts.asked().isEmpty());
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().title, QStringLiteral("Beperking aantal velden"));
}

void tst_CoverSheetFields::nothingWithoutTheRightOrAType()
{
    ScriptedPrompts prompts;
    // The first pass has a loaded type without the right to update, the second has the right but a
    // type with id 0. Each must be enough to block all three commands.
    for (const bool loaded : {true, false}) {
        clsDossierType type;
        type.setDossierId(loaded ? 7 : 0);
        makeFields(type, {"A", "B"});
        CoverSheetFields model(prompts);
        model.setType(&type);
        model.setAllowUpdate(!loaded);
        model.load();
        model.setSelected(List::Fields, 0);
        // Kept ready so that an unwanted prompt would get a usable name and add a third field,
        // which the size check would catch.
        prompts.typeNext(QStringLiteral("X"));
        model.mnuNewField_Click();
        model.mnuAddIndex_Click();
        model.mnuDelField_Click();
        QCOMPARE(type.DossierFields().size(), 2);
        QCOMPARE(type.DossierFields().first().FieldIsIndex(), 0);
        // The commands must stop before asking, not ask and then discard the answer.
        QVERIFY(prompts.asked().isEmpty());
        // The unused name would otherwise still be queued in the second pass.
        prompts.clear();
    }
}

ARCHIVON_TEST_APPLESS_MAIN(tst_CoverSheetFields)
#include "tst_CoverSheetFields.moc"
