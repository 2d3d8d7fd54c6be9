/*
 * Finds what a local database holds that the shared one lacks, brings it over, and can set a copy
 * of the local file aside. Everything rests on a comparison by GUID, since the row numbers of the
 * two databases can differ; dossiers are also compared by a fingerprint of their contents.
 * Bringing work over starts from that comparison, plans the row numbers, copies the document
 * files, merges the tables and then compares again to report what stayed behind. Files go before
 * rows, so a run stopped by a file problem leaves the shared tables without rows that have no
 * file.
 */
#include "OfflineWork.h"

#include "ArchivonDocs.h"
#include "DatabaseLocation.h"
#include "DbRows.h"
#include "FileDatabaseCopy.h"
#include "FileHandling.h"
#include "PreparedStatement.h"
#include "Recordset.h"
#include "clsTranslate.h"
#include "modData.h"
#include "modDataBase_maintenance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcOffline, "archivon.offline")

namespace {

// How many dossiers or documents a message names at most.
constexpr qsizetype kMostNamed = 10;

// Reads a GUID from a text column. Comparing QUuid values instead of texts makes case and
// surrounding braces irrelevant, so {AB...} and ab... are the same record. A null or unreadable
// value becomes the null QUuid, which the callers leave out of their comparison.
QUuid guidOf(const QVariant &value)
{
    return value.isNull() ? QUuid() : QUuid::fromString(value.toString().trimmed());
}

// A value as both databases hold it once copied: the copy trims texts and
// makes an empty one null.
QString copiedText(const QVariant &value)
{
    // Null, empty and blank-only values all come out as an empty text. Without that, a local null
    // against a shared empty text would count as a changed dossier.
    return value.isNull() ? QString() : value.toString().trimmed();
}

// The GUIDs a column of a table holds.
DbError guidsOf(const DbConnection &connection, const QString &table, const QString &column, QSet<QUuid> &guids)
{
    // The table and column names are put into the statement as they are, because names cannot be
    // bound as parameters. Pass only fixed names here, as the callers do.
    return dbReadRows(connection, QStringLiteral("select %1 from %2").arg(column, table), {},
                      [&guids](const QSqlQuery &row) {
                          const QUuid guid = guidOf(row.value(0));
                          if (!guid.isNull())
                              guids.insert(guid);
                      });
}

// What a dossier holds that the person sees and changes: its type (a
// deleted dossier keeps its type negated), key, description, memo and
// values, as one fingerprint.
QString dossierColumns()
{
    // The order is a contract with fingerprint() and dossierName(), which read the row by
    // position: 0 is the GUID, 1 the description, 2 the type, 3 the id text and 4 the memo. A
    // column put in between shifts them all.
    QStringList columns{QStringLiteral("RefGuid"), QStringLiteral("Description"), QStringLiteral("DossierType"),
                        QStringLiteral("DossierIdText"), QStringLiteral("Memo")};
    // Value1 to Value30 land at positions 5 to 34, so value n is at 4 + n.
    for (int n = 1; n <= 30; ++n)
        columns << QStringLiteral("Value%1").arg(n);
    return columns.join(QLatin1Char(','));
}

// Expects a row selected with dossierColumns(). The GUID at position 0 is left out because it is
// the key under which the two fingerprints are looked up and compared.
QByteArray fingerprint(const QSqlQuery &row)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int i = 2; i < 5 + 30; ++i) {
        // The type goes through a number, so that it gives the same text whichever numeric type a
        // database driver returns it as. A null type skips this and stays an empty text, which
        // keeps it apart from type 0.
        const QVariant value = row.value(i);
        const QString text = i == 2 && !value.isNull() ? QString::number(value.toLongLong()) : copiedText(value);
        hash.addData(text.toUtf8());
        // The separator keeps neighbouring values apart: without it "ab" followed by "c" would
        // hash the same as "a" followed by "bc", and text moved from one value to the next would
        // go unnoticed.
        hash.addData(QByteArrayView("\x1f", 1));
    }
    // The description too: a dossier renamed is a dossier changed.
    hash.addData(copiedText(row.value(1)).toUtf8());
    return hash.result();
}

// What a dossier is called where the person sees it: its Description
// holds the positions of the values that make it up ("1;2"), or, in older
// rows, the text itself.
QString dossierName(const QSqlQuery &row)
{
    // A trailing semicolon is accepted, so "1;2;" is a list of positions just like "1;2". Anything
    // else, such as "1;x", is taken as the name itself.
    static const QRegularExpression positions(QStringLiteral("^\\d+(;\\d+)*;?$"));
    const QString list = copiedText(row.value(1));
    QStringList parts;
    if (positions.match(list).hasMatch()) {
        for (const QString &position : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int n = position.toInt();
            // With "1;3", Value1 "Jansen" and Value3 "2019", the name becomes "Jansen 2019".
            // Positions outside 1 to 30 and empty values are passed over; a number too large for
            // an int converts to 0 and drops out the same way.
            if (n >= 1 && n <= 30 && !copiedText(row.value(4 + n)).isEmpty())
                parts << copiedText(row.value(4 + n));
        }
    } else if (!list.isEmpty()) {
        parts << list;
    }
    // Reached when the description is empty or when none of its positions gave a text. The result
    // can still be empty, and nameOf() then shows the GUID.
    if (parts.isEmpty() && !copiedText(row.value(3)).isEmpty())
        parts << copiedText(row.value(3));
    return parts.join(QLatin1Char(' '));
}

// Gives each message something to identify the record by, also when it has no description.
QString nameOf(const QString &description, const QString &guid)
{
    return description.isEmpty() ? guid : description;
}

// The store's files take the bits of its top folder, without execute.
QFileDevice::Permissions filePermissions(const QString &root)
{
    // A store folder with mode 0770 gives 0660, so owner and group may read and write the file;
    // 0775 gives 0664, which lets others read it too. The mask drops the execute bits, which a
    // folder needs to be entered but a document does not.
    const unsigned mode = ArchivonDocs::fncStoreFolderMode(root) & 0666;
    QFileDevice::Permissions permissions;
    if (mode & 0400)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0040)
        permissions |= QFileDevice::ReadGroup;
    if (mode & 0020)
        permissions |= QFileDevice::WriteGroup;
    if (mode & 0004)
        permissions |= QFileDevice::ReadOther;
    if (mode & 0002)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

// Copies prmFrom to prmTo through a hidden name in prmTo's folder, and
// puts it in place only where no file has that name: the shared store
// never holds half a file, and a file that took the name meanwhile is
// never overwritten. 0, EEXIST for a name taken, or another errno number
// with *prmWhy.
int copyInto(const QString &prmFrom, const QString &prmTo, const QString &prmRoot, QString *prmWhy)
{
    QString temporary;
    if (const DbError copied = FileHandling::copyBeside(prmFrom, prmTo, temporary); copied.isError()) {
        *prmWhy = copied.description;
        // A failure without a number of its own becomes EIO, because the caller takes 0 for
        // success and would go on to copy a row whose file is not there.
        return copied.number != 0 ? int(copied.number) : EIO;
    }
    // The permissions are set while the file still has its temporary name, so that it does not
    // appear in the store under its final name with the wrong rights.
    if (!QFile::setPermissions(temporary, filePermissions(prmRoot))) {
        *prmWhy = QStringLiteral("%1: %2").arg(temporary, QString::fromLocal8Bit(std::strerror(EPERM)));
        (void)FileHandling::fncDeleteFile(temporary); // hidden, and swept later when it stays
        return EPERM;
    }
    // A name taken after the caller looked shows up here. The temporary file is removed, and the
    // number goes back so that the caller can compare the two files.
    if (const DbError placed = FileHandling::placeFile(temporary, prmTo, false); placed.isError()) {
        *prmWhy = placed.description;
        (void)FileHandling::fncDeleteFile(temporary); // hidden, and swept later when it stays
        return placed.number != 0 ? int(placed.number) : EIO;
    }
    return 0;
}

// Splits one table's result in two: the counts and the renumbered rows are returned as text, while
// whatever did not arrive is appended to notHome. Call it for every table, also where the returned
// text is not used, or those failures are lost.
QString tableLine(const clsTranslate *t, const DatabaseImport::TableResult &result, QStringList &notHome)
{
    QStringList lines;
    lines << translatedText(t, QStringLiteral("$%$, $%$ gekopieerd, $%$ al aanwezig."),
                            {result.table, QString::number(result.inserted), QString::number(result.present)});
    // The result may hold fewer row names than it counted; the trailing ellipsis then shows that
    // the list is not complete. With 3 names and a count of 8 the text is the 3 names followed by
    // "; …".
    auto list = [](const QStringList &rows, qint64 count) {
        QString text = rows.join(QStringLiteral("; "));
        if (count > rows.size())
            text += QStringLiteral("; …");
        return text;
    };
    if (result.refused > 0) {
        QStringList rows;
        for (const DatabaseImport::TableResult::RefusedRow &row : result.refusedRows)
            rows << row.name + QStringLiteral(" (") + translatedText(t, row.reason.text, row.reason.parameters)
                    + QLatin1Char(')');
        notHome << translatedText(t, QStringLiteral("$%$: $%$ rijen geweigerd: $%$"),
                                  {result.table, QString::number(result.refused), list(rows, result.refused)});
    }
    if (result.dependants > 0)
        notHome << translatedText(t,
                                  QStringLiteral("$%$: $%$ rijen geweigerd, omdat het record waar zij bij horen niet "
                                                 "wordt overgenomen: $%$"),
                                  {result.table, QString::number(result.dependants),
                                   list(result.dependantIds, result.dependants)});
    if (result.clashed > 0)
        notHome << translatedText(t,
                                  QStringLiteral("$%$: $%$ rijen niet gekopieerd, omdat hun nummer hier al bij een "
                                                 "ander record hoort: $%$"),
                                  {result.table, QString::number(result.clashed), list(result.clashedIds, result.clashed)});
    // Renumbered rows did arrive, only under another number, so they go into the returned text and
    // not into notHome.
    if (result.renumbered > 0)
        lines << translatedText(t,
                                QStringLiteral("$%$: $%$ rijen kregen een nieuw nummer, omdat hun nummer hier al bij "
                                               "een ander record hoort: $%$"),
                                {result.table, QString::number(result.renumbered),
                                 list(result.renumberedIds, result.renumbered)});
    if (result.failure.isError())
        notHome << translatedText(t, QStringLiteral("$%$ is niet (geheel) gekopieerd: $%$"),
                                  {result.table, result.failure.description});
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Turns the comparison into messages, one group per kind of difference. An error does not suppress
// the groups: if reading the local database failed part-way, what was found until then is listed
// below the error.
QStringList OfflineWork::Found::lines(const clsTranslate *prmTranslate) const
{
    QStringList lines;
    if (error.isError())
        lines << translatedText(prmTranslate,
                                QStringLiteral("De lokale database kan niet met de gedeelde database worden vergeleken: "
                                               "$%$"),
                                {error.description});
    // Each group has its own limit. With 13 new dossiers it gives 10 lines and then one saying
    // that there are 3 more.
    auto add = [&lines, prmTranslate](const QString &dutch, const QStringList &names) {
        for (qsizetype i = 0; i < names.size() && i < kMostNamed; ++i)
            lines << translatedText(prmTranslate, dutch, {names.at(i)});
        if (names.size() > kMostNamed)
            lines << translatedText(prmTranslate, QStringLiteral("en nog $%$ andere."),
                                    {QString::number(names.size() - kMostNamed)});
    };
    QStringList names;
    for (const Dossier &dossier : dossiers)
        names << nameOf(dossier.description, dossier.guid);
    add(QStringLiteral("Dossier \"$%$\" (nieuw)"), names);
    names.clear();
    for (const Dossier &dossier : tabsIn)
        names << nameOf(dossier.description, dossier.guid);
    add(QStringLiteral("Dossier \"$%$\" (nieuwe tabbladen)"), names);
    names.clear();
    for (const Dossier &dossier : changed)
        names << nameOf(dossier.description, dossier.guid);
    add(QStringLiteral("Dossier \"$%$\" (op kantoor en lokaal verschillend)"), names);
    names.clear();
    for (const Document &document : documents)
        names << nameOf(document.description, document.guid);
    add(QStringLiteral("Document \"$%$\" (nieuw)"), names);
    return lines;
}

// Reads the shared side into memory first and then runs through the local rows once, looking each
// one up. Nothing is written to either database. Tabs and documents are matched on their GUID
// alone, so one that exists on both sides is not reported, even if its other columns differ; only
// dossiers are compared by content.
OfflineWork::Found OfflineWork::fncFind(const DbConnection &prmLocal, const DbConnection &prmShared)
{
    Found found;
    QSet<QUuid> sharedTabs, sharedDocuments;
    QHash<QUuid, QByteArray> sharedDossiers;
    found.error = dbReadRows(prmShared, QStringLiteral("select %1 from tblDossierReference").arg(dossierColumns()), {},
                             [&sharedDossiers](const QSqlQuery &row) {
                                 const QUuid guid = guidOf(row.value(0));
                                 if (!guid.isNull())
                                     sharedDossiers.insert(guid, fingerprint(row));
                             });
    if (!found.error.isError())
        found.error = guidsOf(prmShared, QStringLiteral("tblDossierRefTabs"), QStringLiteral("RefTabGuid"), sharedTabs);
    if (!found.error.isError())
        found.error = guidsOf(prmShared, QStringLiteral("tblDocument"), QStringLiteral("DocGuid"), sharedDocuments);
    // An incomplete picture of the shared side must not be used: each dossier, tab or document
    // missing from it would be reported as new.
    if (found.error.isError())
        return found;

    QHash<QUuid, QString> localNames;
    found.error = dbReadRows(prmLocal, QStringLiteral("select %1 from tblDossierReference").arg(dossierColumns()), {},
                             [&](const QSqlQuery &row) {
                                 const QUuid guid = guidOf(row.value(0));
                                 // A row without a usable GUID cannot be matched with the other
                                 // side, so it is left out of the comparison.
                                 if (guid.isNull())
                                     return;
                                 const Dossier dossier{guid.toString(QUuid::WithBraces).toUpper(),
                                                       dossierName(row)};
                                 localNames.insert(guid, dossier.description);
                                 // Not known at the shared side means new; known with another
                                 // fingerprint means changed. The fingerprint does not tell which
                                 // side was changed, so a dossier edited only in the shared
                                 // database also ends up in changed.
                                 const auto held = sharedDossiers.constFind(guid);
                                 if (held == sharedDossiers.constEnd())
                                     found.dossiers << dossier;
                                 else if (held.value() != fingerprint(row))
                                     found.changed << dossier;
                             });
    // A tab made offline in a dossier the office holds; the tabs of a
    // dossier made offline go with it.
    if (!found.error.isError()) {
        // Holds the dossiers already reported, so that one with five new tabs gets one line
        // instead of five.
        QSet<QUuid> named;
        found.error = dbReadRows(
            prmLocal,
            QStringLiteral("select t.RefTabGuid, r.RefGuid from tblDossierRefTabs t "
                           "inner join tblDossierReference r on r.RefId = t.DossierReferenceId"),
            {}, [&](const QSqlQuery &row) {
                const QUuid tab = guidOf(row.value(0));
                const QUuid dossier = guidOf(row.value(1));
                // Skips tabs the shared side has and tabs of dossiers it lacks, since those
                // dossiers are already listed as new. A dossier can be in both tabsIn and changed.
                if (tab.isNull() || sharedTabs.contains(tab) || dossier.isNull() || !sharedDossiers.contains(dossier)
                    || named.contains(dossier))
                    return;
                named.insert(dossier);
                found.tabsIn << Dossier{dossier.toString(QUuid::WithBraces).toUpper(), localNames.value(dossier)};
            });
    }
    if (!found.error.isError())
        found.error = dbReadRows(prmLocal,
                                 QStringLiteral("select DocId, DocGuid, Description, InsertDate, Type from tblDocument"),
                                 {}, [&](const QSqlQuery &row) {
                                     const QUuid guid = guidOf(row.value(1));
                                     if (guid.isNull() || sharedDocuments.contains(guid))
                                         return;
                                     // The local DocId is kept beside the GUID because the name of
                                     // the local file is built from it, even when the document
                                     // gets another number in the shared database.
                                     found.documents << Document{row.value(0).toLongLong(),
                                                                 guid.toString(QUuid::WithBraces).toUpper(),
                                                                 copiedText(row.value(2)), row.value(3).toInt(),
                                                                 copiedText(row.value(4))};
                                 });
    if (found.error.isError())
        qCWarning(lcOffline).noquote() << "The local database could not be compared with the shared one:"
                                       << found.error.text();
    return found;
}

// Works in a fixed order: compare, check and plan, copy files, merge rows, compare again. Each
// return before the rows puts its reason in notHome and has written no table rows to the shared
// database. It can be run again after a stop: rows already there are kept by the merge, and files
// already there are recognised by their bytes.
OfflineWork::Brought OfflineWork::fncBringHome(const DbConnection &prmLocal, const DbConnection &prmShared,
                                               const clsTranslate *prmTranslate)
{
    const clsTranslate *t = prmTranslate;
    Brought brought;
    const Found found = fncFind(prmLocal, prmShared);
    if (found.error.isError()) {
        brought.notHome = found.lines(t);
        return brought;
    }

    // The import of another database, the local one, probing for every row
    // already there: its check and its plan first, which say under which
    // number each document comes.
    DatabaseImport import(prmLocal, prmShared);
    // Carries the first refusal through the three steps below; each runs only if the one before it
    // succeeded, and the keys are planned on a source that was held and checked.
    DatabaseImport::Refusal refusal;
    if (const DbError held = import.fncHoldSource(); held.isError()) {
        qCWarning(lcOffline).noquote() << "The local database could not be read as one state:" << held.text();
        refusal = {QStringLiteral("De gekozen database kan niet worden gelezen."), {}};
    }
    if (!refusal.isRefused())
        refusal = import.fncCheckSource();
    if (!refusal.isRefused())
        refusal = import.fncPlanKeys();
    if (refusal.isRefused()) {
        brought.notHome << translatedText(t, refusal.text, refusal.parameters);
        return brought;
    }
    // A document whose number the office has given another one meanwhile
    // comes under the new number the import gives it.
    const QHash<qint64, qint64> renumbered = import.fncRenumberedDocuments();

    // The files next: a document row comes home only once its file is in
    // the shared store, under the name the shared office will give it.
    if (!found.documents.isEmpty()) {
        DbError why;
        const QString localRoot = ArchivonDocs::fncGetDocumentPath(prmLocal, &why);
        // The shared root is asked for only when the local one is known, so that why still
        // describes the first failure.
        const QString sharedRoot = localRoot.isEmpty() ? QString() : ArchivonDocs::fncGetDocumentPath(prmShared, &why);
        if (localRoot.isEmpty() || sharedRoot.isEmpty()) {
            brought.notHome << translatedText(t, QStringLiteral("De documenten kunnen niet worden overgebracht: $%$"),
                                              {translatedText(t, why.description)});
            return brought;
        }
        // A document that cannot be brought sets this and the loop goes on, so that one run names
        // all the documents in trouble and not just the first. The rows are then held back for
        // everything, not only for those documents.
        bool stop = false;
        for (const Document &document : found.documents) {
            const QString name = nameOf(document.description, document.guid);
            // If local document 812 is planned as 905, its file is read under 812 and written
            // under 905. A document that is not in the plan keeps its own number.
            const qint64 homeId = renumbered.value(document.docId, document.docId);
            if (homeId == document.docId) {
                // A number the office gives another document that the
                // import does not renumber: it does not bring this one
                // (and names it), and its file must not take that one's
                // name.
                const RecordsetPtr held = modData::fncOpenRecordset(
                    QStringLiteral("select DocGuid from tblDocument where DocId = ?"), ado::adCmdText, prmShared,
                    {document.docId});
                // Without an answer it is unknown whether the number is free, and copying the file
                // could take the name of another document's file.
                if (!held->isOpen()) {
                    brought.notHome << translatedText(t, QStringLiteral("Document \"$%$\" is niet overgebracht: $%$"),
                                                      {name, held->lastError().description});
                    stop = true;
                    continue;
                }
                // The number belongs to another document, so this file is left where it is. Unlike
                // the failures around it this does not set stop, and the other documents still go
                // over.
                if (!held->Eof())
                    continue;
            }
            DbError error;
            const QString date = QString::number(document.insertDate);
            const QString from = ArchivonDocs::fncBuildDocumentFileName(qint32(document.docId), document.type, date,
                                                                        prmLocal, localRoot, &error);
            // An empty name means that it could not be built, and error says why; otherwise the
            // message shows the path where the file was expected.
            if (from.isEmpty() || !QFileInfo(from).isFile()) {
                brought.notHome << translatedText(t,
                                                  QStringLiteral("Het bestand van document \"$%$\" staat niet in de "
                                                                 "lokale documentenmap: $%$"),
                                                  {name, from.isEmpty() ? error.description : from});
                stop = true;
                continue;
            }
            const QString to = ArchivonDocs::fncBuildDocumentFileName(qint32(homeId), document.type, date, prmShared,
                                                                      sharedRoot, &error);
            if (to.isEmpty()) {
                brought.notHome << translatedText(t, QStringLiteral("Document \"$%$\" is niet overgebracht: $%$"),
                                                  {name, error.description});
                stop = true;
                continue;
            }
            QString failed;
            // Looking first avoids copying a file whose name is already taken; copyInto() still
            // covers a name taken between this look and the placing. The separate test for a link
            // is needed because exists() follows links and answers false for one whose target is
            // gone.
            const int copied = QFileInfo::exists(to) || QFileInfo(to).isSymLink()
                ? EEXIST
                : copyInto(from, to, sharedRoot, &failed);
            if (copied == EEXIST) {
                // Brought before by a run that stopped: the same file.
                if (!QFileInfo(to).isSymLink() && FileHandling::fncSameBytes(from, to))
                    continue;
                // Where the row is to be new, a file of its name with other
                // bytes is another's: never overwritten.
                brought.notHome << translatedText(t,
                                                  QStringLiteral("Document \"$%$\": op kantoor staat al een ander "
                                                                 "bestand met dezelfde naam: $%$"),
                                                  {name, to});
                stop = true;
                continue;
            }
            if (copied != 0) {
                brought.notHome << translatedText(t, QStringLiteral("Document \"$%$\" is niet overgebracht: $%$"),
                                                  {name, failed});
                stop = true;
                continue;
            }
            ++brought.filesCopied;
        }
        // Files copied before the trouble stay in the store. The next run finds them with the same
        // bytes and goes on from there.
        if (stop) {
            brought.notHome << translatedText(t, QStringLiteral("Er is niets in de gedeelde database gezet."));
            return brought;
        }
    }

    // Then the rows.
    if (const DbError indexes = import.fncEnsureProbeIndexes(); indexes.isError())
        qCWarning(lcOffline).noquote() << "A probe index is missing:" << indexes.text();
    // Like a missing probe index, a mark that cannot be set is only logged; the rows are copied
    // all the same.
    if (const DbError marked = import.fncMarkRunning(); marked.isError())
        qCWarning(lcOffline).noquote() << "A stopped import cannot be recognised:" << marked.text();
    // Merging adds rows whose key the shared database lacks and leaves the existing ones alone. A
    // dossier that differs on both sides is therefore not overwritten here, and the comparison at
    // the end names it again.
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const DatabaseImport::TableResult result = import.fncCopyTable(table, DatabaseImport::Mode::Merge);
        const QString line = tableLine(t, result, brought.notHome);
        // Tables where nothing was added are left out of the report; their failures are already in
        // notHome by now.
        if (result.inserted > 0 || result.renumbered > 0)
            brought.lines << line;
    }
    (void)import.fncMarkFinished(); // a mark left says too much, never too little
    import.fncReleaseSource();
    if (brought.filesCopied > 0)
        brought.lines << translatedText(t, QStringLiteral("$%$ bestanden van documenten naar de gedeelde documentenmap "
                                                          "gekopieerd."),
                                        {QString::number(brought.filesCopied)});
    // What is still not home is named; it stays in the local database.
    const Found left = fncFind(prmLocal, prmShared);
    brought.notHome << left.lines(t);
    // Stricter than "no errors": one dossier that still differs between the two sides is enough to
    // make this false, even when all new rows and files arrived.
    brought.complete = brought.notHome.isEmpty();
    return brought;
}

// Opens the database that prmName stands for, as a file when the lookup answers kind 0 and as a
// data source otherwise. An empty error means success; only then use prmConnection.
DbError OfflineWork::fncOpenDataSource(const QString &prmName, DbConnection &prmConnection)
{
    QString path;
    DbError located;
    const qint32 kind = DatabaseLocation::fncGetDbPath(
        DatabaseLocation::iniPathBeside(QCoreApplication::applicationFilePath()), prmName, path, {}, &located);
    if (located.isError())
        return located;
    // A file database without a path means that the name is not configured. It is reported here by
    // name, before an attempt to open an empty path.
    if (kind == 0 && path.isEmpty())
        return DbError{ado::adErrItemNotFound, QStringLiteral("No database is named for %1.").arg(prmName), {}};
    DbError refused;
    prmConnection = kind == 0 ? DatabaseLocation::openFile(path, &refused)
                              : modDataBase::fncOpenDataSource(modDataBase::fncReadDataSource(prmName), QString(),
                                                               &refused);
    if (prmConnection.isNull())
        return refused;
    return {};
}

// Copies the local database to a new file in the same folder and returns its path. An empty result
// means failure, with the reason in prmError, which must not be null. The source is only read.
QString OfflineWork::fncKeepAside(const DbConnection &prmLocal, DbError *prmError)
{
    if (prmLocal.engine() != DbEngine::Sqlite) {
        *prmError = DbError{ado::adErrFeatureNotAvailable,
                            QStringLiteral("Only a database file can be kept aside."), {}};
        return {};
    }
    const QFileInfo file(prmLocal.databaseName());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    // For work.db on 3 May 2024 at 14:05:09 this gives work-20240503-140509.db. The complete base
    // name is used, so a.b.db keeps its "a.b" and only the last suffix moves to the end.
    QString path = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QLatin1Char('-') + stamp + suffix;
    // A second copy within the same second gets -2 behind the stamp, then -3 and so on, so an
    // earlier copy is not written over. A link whose target is gone counts as taken too, because
    // opening that path would create the file where the link points.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QLatin1Char('-') + stamp
            + QLatin1Char('-') + QString::number(n) + suffix;
    QString why;
    DbConnection aside = DbConnection::openSqlite(path, &why, {.createIfMissing = true});
    DbError error = aside.isNull() ? DbError{ado::adErrEngine, why, {}} : copyFileDatabase(prmLocal, aside);
    // Closed before the outcome is looked at, because a file that is still open cannot be removed
    // on every platform.
    aside.close();
    if (error.isError()) {
        // Removes a half-made copy, so that it is not mistaken later for a complete one.
        QFile::remove(path);
        *prmError = error;
        return {};
    }
    return path;
}
