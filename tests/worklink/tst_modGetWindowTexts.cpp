/*
 * Checks the window text capture against a small tree held in memory, so no real desktop is
 * needed. Before each test a fake window system is filled with numbered windows and told which one
 * lies under the pointer. The capture climbs from there to the top level, walks down again and
 * fills a list, which the tests flatten to strings and compare as a whole. A fake control reader
 * supplies controls for a window without children and records what it was asked.
 */
#include "FakeControlReader.h"
#include "FakeWindowSystem.h"
#include "TestMain.h"
#include "modGetWindowTexts.h"

#include <QPoint>
#include <QTest>

// The capture over a window tree a test sets: which windows are listed,
// in which order and with which indentation, and what is cut.
class tst_modGetWindowTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot before each test function; it is not a test itself.
    void init();
    void walkOrderAndIndentation();
    void fromAChildUpToTheTopLevel();
    void anOwnedWindowLeadsToItsOwner();
    void topLevelWithoutTitle();
    void longTextsAreCut();
    void noIndentationAtAnyDepth();
    void nothingUnderThePointer();
    void controlsOfTheProgram();

private:
    // Texts with their classes, "class|text".
    QStringList captured(const QList<clsScreenSetting> &list) const;

    // Both fakes are shared by the test functions, which change them freely; init() replaces them
    // so that no change reaches the next test.
    FakeWindowSystem m_windows;
    FakeControlReader m_reader;
};

void tst_modGetWindowTexts::init()
{
    // Assigning new objects drops windows, controls and recorded questions left by the test
    // before.
    m_windows = FakeWindowSystem();
    m_reader = FakeControlReader();
    // Medicom's card: a frame with a panel without text holding two
    // fields, and a button; the topmost child comes first.
    m_windows.add(1, 0, QStringLiteral("Medicom - Kaart"), QStringLiteral("MediFrame"));
    m_windows.add(2, 1, QString(), QStringLiteral("Panel"));
    m_windows.add(3, 2, QStringLiteral("Jansen"), QStringLiteral("Edit"));
    m_windows.add(4, 3, QStringLiteral("J."), QStringLiteral("Static"));
    m_windows.add(5, 2, QStringLiteral("4711"), QStringLiteral("Edit"));
    m_windows.add(6, 1, QStringLiteral("OK"), QStringLiteral("Button"));
    m_windows.pointer = QPoint(10, 10);
    // The pointer is over the field "4711", two levels below the card: 5 lies in 2, and 2 in 1.
    m_windows.underPointer = 5;
}

QStringList tst_modGetWindowTexts::captured(const QList<clsScreenSetting> &list) const
{
    QStringList result;
    for (const clsScreenSetting &each : list) {
        // Joining class and text in one string lets a single comparison check content, order and
        // indentation together.
        result << each.Class() + QLatin1Char('|') + each.WindowText();
        // A fresh capture sets class and text only.
        if (each.Id() != 0 || each.FieldOrder() != 0 || !each.FieldDescription().isEmpty()
            || !each.SearchTokens().isEmpty())
            result << QStringLiteral("more than class and text");
    }
    return result;
}

void tst_modGetWindowTexts::walkOrderAndIndentation()
{
    QList<clsScreenSetting> list;
    // The return value is the window under the pointer, not the top-level window at which the walk
    // starts.
    QCOMPARE(modGetWindowTexts::fncGetWindowTexts(list, m_windows, m_reader), WindowSystem::WindowId(5));
    // The panel has no text and is missing; its children are there, two
    // levels deep.
    QCOMPARE(captured(list), (QStringList{"MediFrame|Medicom - Kaart", "Edit|      Jansen", "Static|         J.",
                                          "Edit|      4711", "Button|   OK"}));
}

void tst_modGetWindowTexts::fromAChildUpToTheTopLevel()
{
    // From 4 the climb passes 3 and 2 before it reaches 1, so stopping at the direct parent would
    // list fewer than the five rows.
    m_windows.underPointer = 4;
    QList<clsScreenSetting> list;
    modGetWindowTexts::fncGetWindowTexts(list, m_windows, m_reader);
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.first().WindowText(), QStringLiteral("Medicom - Kaart"));
}

void tst_modGetWindowTexts::anOwnedWindowLeadsToItsOwner()
{
    // A dialog owned by the card: the walk starts at the card, whose tree
    // does not hold the dialog.
    m_windows.add(7, 1, QStringLiteral("Zoeken"), QStringLiteral("Dialog"));
    // Taken out of the card's children, the dialog can still be climbed from (8, 7, 1) but is not
    // met on the way down from 1.
    m_windows.tree[1].children.removeAll(7);
    m_windows.add(8, 7, QStringLiteral("zoektekst"), QStringLiteral("Edit"));
    m_windows.underPointer = 8;
    QList<clsScreenSetting> list;
    modGetWindowTexts::fncGetWindowTexts(list, m_windows, m_reader);
    QCOMPARE(list.first().WindowText(), QStringLiteral("Medicom - Kaart"));
    QVERIFY(!captured(list).contains(QStringLiteral("Dialog|   Zoeken")));
}

void tst_modGetWindowTexts::topLevelWithoutTitle()
{
    // A top level without text gives no row, yet it still counts as a level: "Jansen" keeps its
    // six spaces.
    m_windows.tree[1].text.clear();
    QList<clsScreenSetting> list;
    modGetWindowTexts::fncGetWindowTexts(list, m_windows, m_reader);
    QCOMPARE(captured(list).first(), QStringLiteral("Edit|      Jansen"));
}

void tst_modGetWindowTexts::longTextsAreCut()
{
    m_windows.tree[3].text = QString(2000, QLatin1Char('x'));
    m_windows.tree[3].className = QString(200, QLatin1Char('C'));
    QList<clsScreenSetting> list;
    modGetWindowTexts::fncGetWindowTexts(list, m_windows, m_reader);
    // The cut applies to the window's own text and the indentation is added outside it: 6 spaces
    // and 1024 characters make 1030. Row 1 is window 3, as the panel before it gives no row.
    QCOMPARE(list.at(1).WindowText(), QStringLiteral("      ") + QString(1024, QLatin1Char('x')));
    QCOMPARE(list.at(1).Class(), QString(127, QLatin1Char('C')));
}

void tst_modGetWindowTexts::noIndentationAtAnyDepth()
{
    QList<clsScreenSetting> list;
    // Here the walk is started directly at window 1, without pointer or climb. The marker has to
    // survive going down: "J." at the third level below the card must come out as bare as the
    // card's own title.
    modGetWindowTexts::fncAddWindowTexts(1, list, modGetWindowTexts::kNoIndent, m_windows, m_reader);
    QCOMPARE(captured(list),
             (QStringList{"MediFrame|Medicom - Kaart", "Edit|Jansen", "Static|J.", "Edit|4711", "Button|OK"}));
}

void tst_modGetWindowTexts::nothingUnderThePointer()
{
    // One entry is in the list beforehand, so that a capture which cleared the list or added to it
    // would be noticed.
    const QList<clsScreenSetting> before{clsScreenSetting()};
    QList<clsScreenSetting> list = before;
    m_windows.underPointer = 0;
    QCOMPARE(modGetWindowTexts::fncGetWindowTexts(list, m_windows, m_reader), WindowSystem::WindowId(0));
    QCOMPARE(list, before);
    m_windows.pointer.reset();
    // A window is set again, so the missing pointer position alone must lead to the result 0.
    m_windows.underPointer = 5;
    QCOMPARE(modGetWindowTexts::fncGetWindowTexts(list, m_windows, m_reader), WindowSystem::WindowId(0));
    QCOMPARE(list, before);
    // With no window found, the control reader must not be called either.
    QVERIFY(m_reader.asked.isEmpty());
}

void tst_modGetWindowTexts::controlsOfTheProgram()
{
    // A toolkit draws its controls itself: its window has no children,
    // and the program describes them instead.
    FakeWindowSystem windows;
    // A separate window system is used because the card from init() has child windows, which this
    // case must not have.
    windows.add(10, 0, QStringLiteral("Klantenkaart"), QStringLiteral("Kaart"));
    windows.tree[10].processId = 4242;
    windows.pointer = QPoint(1, 1);
    windows.underPointer = 10;
    using Control = ControlReader::Control;
    // Described controls follow the same rules as windows: the "filler" without text gives no row
    // but counts as a level. Its children therefore get six spaces and the button beside it gets
    // three.
    m_reader.controlsOf[10] = {
        Control{QStringLiteral("filler"), QString(),
                {Control{QStringLiteral("label"), QStringLiteral("Klantnummer:"), {}},
                 Control{QStringLiteral("text"), QStringLiteral("4711"), {}}}},
        Control{QStringLiteral("push button"), QStringLiteral("Sluiten"), {}}};
    QList<clsScreenSetting> list;
    modGetWindowTexts::fncGetWindowTexts(list, windows, m_reader);
    QCOMPARE(captured(list), (QStringList{"Kaart|Klantenkaart", "label|      Klantnummer:", "text|      4711",
                                          "push button|   Sluiten"}));
    // One question covers the whole window. It carries the process id and the title, by which the
    // program's window can be found, and the time limit.
    QCOMPARE(m_reader.asked.size(), 1);
    QCOMPARE(m_reader.asked.first().processId, 4242);
    QCOMPARE(m_reader.asked.first().title, QStringLiteral("Klantenkaart"));
    QCOMPARE(m_reader.asked.first().budgetMs, modGetWindowTexts::kControlsBudgetMs);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_modGetWindowTexts)
#include "tst_modGetWindowTexts.moc"
