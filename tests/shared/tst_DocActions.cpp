/*
 * Mails small documents from a temporary store through fncMailDocuments and looks at what a fake
 * mail client was given. Three files are written once and shared by the rows: a scan, a file that
 * only claims to be one, and a letter. Each row lists files and a form, and expects either one
 * message with the right attachment names or no message and one prompt.
 */
#include "DocActions.h"
#include "DocumentFixtures.h"
#include "FakeMailClient.h"
#include "FileHandling.h"
#include "PrivateRuntimeFolder.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Mail from the document search: a document that cannot go in the form
// asked for stops the mail with a message that names it, as the dossier
// window's mail does; nothing goes out without it unnoticed.
class tst_DocActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mailForms_data();
    void mailForms();

private:
    PrivateRuntimeFolder m_runtime;
    QTemporaryDir m_store;
};

void tst_DocActions::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_store.isValid());
    QVERIFY(DocumentFixtures::writeTiff(m_store.filePath(QStringLiteral("1.tif")), 2));
    // Has the suffix of a scan but no image to convert, so it fails as a PDF and can still go out
    // as stored.
    QFile broken(m_store.filePath(QStringLiteral("2.tif")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QVERIFY(broken.write("II*\0 this is no scan") > 0);
    // Closing writes the buffered bytes to disk before the rows read the file; the letter is
    // closed when it goes out of scope.
    broken.close();
    QFile letter(m_store.filePath(QStringLiteral("3.doc")));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    QVERIFY(letter.write("a letter") > 0);
}

void tst_DocActions::mailForms_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("form");
    QTest::addColumn<QStringList>("attached"); // empty: no mail at all
    QTest::addColumn<QString>("named"); // the document the message names

    const int scansAsPdf = int(DocActions::MailForm::ScansAsPdf);
    // Only the scan changes form. The letter keeps its suffix, but it too is named after its
    // description and not after the stored 3.doc.
    QTest::newRow("a scan goes as a PDF named after its description")
        << QStringList{"1.tif", "3.doc"} << scansAsPdf << QStringList{"Document 1.pdf", "Document 3.doc"} << QString();
    // The bad scan stands between two good documents, so neither the ones before it nor the ones
    // after it may be mailed alone.
    QTest::newRow("a scan that cannot be converted stops the mail")
        << QStringList{"3.doc", "2.tif", "1.tif"} << scansAsPdf << QStringList{} << "Document 2";
    QTest::newRow("as stored, the same scan goes as it is")
        << QStringList{"2.tif"} << int(DocActions::MailForm::AsStored) << QStringList{"Document 2.tif"} << QString();
}

void tst_DocActions::mailForms()
{
    QFETCH(QStringList, files);
    QFETCH(int, form);
    QFETCH(QStringList, attached);
    QFETCH(QString, named);
    ScriptedPrompts prompts;
    FakeMailClient mail;
    QList<DocActions::Located> documents;
    for (const QString &file : files) {
        const QString number = QFileInfo(file).completeBaseName();
        // From 1.tif this makes number 1, suffix tif and description "Document 1", next to the
        // path in the store.
        documents << DocActions::Located{
            {number.toInt(), QFileInfo(file).suffix(), QStringLiteral("Document ") + number}, m_store.filePath(file)};
    }
    // No row needs a database, so an unopened connection will do.
    const qint32 result =
        DocActions::fncMailDocuments(DbConnection(), documents, nullptr, prompts, mail, DocActions::MailForm(form));

    if (attached.isEmpty()) {
        QVERIFY(result != 0);
        QCOMPARE(mail.composedMessages.size(), 0);
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY2(prompts.shown().first().text.contains(named), qPrintable(prompts.shown().first().text));
    } else {
        QCOMPARE(result, 0);
        QCOMPARE(prompts.shown().size(), 0);
        QCOMPARE(mail.composedMessages.size(), 1);
        QStringList names;
        // Only the file names are compared; the folder an attachment is taken from is left open.
        for (const QString &attachment : mail.composedMessages.first().message.attachments)
            names << QFileInfo(attachment).fileName();
        QCOMPARE(names, attached);
    }
    // The stored documents stay as they were.
    for (const QString &file : files)
        QVERIFY(QFileInfo::exists(m_store.filePath(file)));
}

ARCHIVON_TEST_GUI_MAIN(tst_DocActions)
#include "tst_DocActions.moc"
