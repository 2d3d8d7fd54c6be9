#include "clsField.h"

#include <QTest>

class tst_clsField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newFieldIsEmpty();
    void readsBackWhatWasWritten();
};

void tst_clsField::newFieldIsEmpty()
{
    const clsField field;
    QVERIFY(field.DescriptionsToCheck().isEmpty());
    QVERIFY(field.FieldDescription().isEmpty());
    QVERIFY(field.Description().isEmpty());
    QVERIFY(field.FieldType().isEmpty());
    QCOMPARE(field.Order(), 0);
    QCOMPARE(field.FieldId(), 0);
    QCOMPARE(field.NumberToRecieve(), 0);
    QCOMPARE(field.FieldIsExternal(), 0);
    QCOMPARE(field.FieldIsIndex(), 0);
    QCOMPARE(field.Top(), 0);
    QCOMPARE(field.Left(), 0);
    QCOMPARE(field.Height(), 0);
    QCOMPARE(field.Width(), 0);
}

void tst_clsField::readsBackWhatWasWritten()
{
    // Distinct values, so that two properties sharing one member would show.
    clsField field;
    field.setDescriptionsToCheck(QStringLiteral("Offer\tContract"));
    field.setFieldDescription(QStringLiteral("Customer"));
    field.setDescription(QStringLiteral("02")); // stays text: no "2", no 2
    field.setOrder(3);
    field.setFieldType(QStringLiteral("string"));
    field.setFieldId(70000);
    field.setNumberToRecieve(4);
    field.setFieldIsExternal(1);
    field.setFieldIsIndex(5);
    field.setTop(6);
    field.setLeft(7);
    field.setHeight(8);
    field.setWidth(9);

    QCOMPARE(field.DescriptionsToCheck(), QStringLiteral("Offer\tContract"));
    QCOMPARE(field.FieldDescription(), QStringLiteral("Customer"));
    QCOMPARE(field.Description(), QStringLiteral("02"));
    QCOMPARE(field.Order(), 3);
    QCOMPARE(field.FieldType(), QStringLiteral("string"));
    QCOMPARE(field.FieldId(), 70000);
    QCOMPARE(field.NumberToRecieve(), 4);
    QCOMPARE(field.FieldIsExternal(), 1);
    QCOMPARE(field.FieldIsIndex(), 5);
    QCOMPARE(field.Top(), 6);
    QCOMPARE(field.Left(), 7);
    QCOMPARE(field.Height(), 8);
    QCOMPARE(field.Width(), 9);
}

QTEST_APPLESS_MAIN(tst_clsField)
#include "tst_clsField.moc"
