/*
 * Shows the control for a dossier template's fields filling its grid from two tables, first while
 * they are absent and then with rows in place, and shows that ctlLinks answers ShowLinks with an
 * error code. The prompts object is built before the control, so that a message from the failed
 * first load would be recorded.
 */
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "ctrlDossierTemplate.h"

#include <QTableWidget>
#include <QTest>

class tst_ctrlDossierTemplate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheTemplatesFields();
    void showLinksReportsItsError();
};

void tst_ctrlDossierTemplate::showsTheTemplatesFields()
{
    ARCHIVON_TEST_DATABASE(db);
    ScriptedPrompts prompts;
    ctrlDossierTemplate control;
    control.setDbConnection(db->connection());
    // No schema makes the template tables: the grid stays empty, silently.
    control.setDossierTemplateId(3);
    QCOMPARE(control.findChild<QTableWidget *>(QStringLiteral("gridFields"))->rowCount(), 0);
    QVERIFY(prompts.shown().isEmpty());

    QString why;
    // Three fields are made but two are linked to template 3; 'Elders' stays unlinked, so a grid
    // listing the whole field table would show 3 rows instead of 2.
    QVERIFY2(db->exec({db->dialect(QStringLiteral("CREATE TABLE tblFieldTemplate (Id #ID, FieldDescription #TEXT, "
                                                  "FieldType #TEXT)")),
                       QStringLiteral("CREATE TABLE tblTemplateDossierFields (FieldTemplateId INTEGER, "
                                      "DossierTemplateId INTEGER)"),
                       QStringLiteral("insert into tblFieldTemplate (FieldDescription, FieldType) values "
                                      "('Naam', 'string'), ('Plaats', 'string'), ('Elders', 'string')"),
                       QStringLiteral("insert into tblTemplateDossierFields select Id, 3 from tblFieldTemplate "
                                      "where FieldDescription <> 'Elders'")},
                      &why),
             qPrintable(why));
    // The same id as before: setting it must read the tables again, or the grid would keep its 0
    // rows.
    control.setDossierTemplateId(3);
    QCOMPARE(control.findChild<QTableWidget *>(QStringLiteral("gridFields"))->rowCount(), 2);
    QVERIFY(control.findChild<QTableWidget *>(QStringLiteral("gridFields"))->isColumnHidden(0));
    QCOMPARE(control.findChild<QTableWidget *>(QStringLiteral("gridFields"))->item(0, 1)->text(),
             QStringLiteral("Naam"));
    QCOMPARE(control.findChild<QTableWidget *>(QStringLiteral("gridFields"))->editTriggers(),
             QAbstractItemView::NoEditTriggers);
}

void tst_ctrlDossierTemplate::showLinksReportsItsError()
{
    // The object gets no connection or other setup before the call.
    ctlLinks links;
    QVERIFY(links.ShowLinks() != 0);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_ctrlDossierTemplate)
#include "tst_ctrlDossierTemplate.moc"
