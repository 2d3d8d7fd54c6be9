/*
 * Stores the dossiers of postboxes as rows of the settings store: the section names the postbox,
 * the key the dossier, and the value is a TAB-separated record that itemValue writes and parseItem
 * reads back. The names come from the administrators' folders, completed with sections that still
 * hold rows. Forwarding and taking out run in one transaction and stop at the first item whose row
 * has gone. The connection has to be set before the database methods are called, and the user name
 * before putting or forwarding.
 */
#include "Postboxes.h"

#include "DefaultFolderSettings.h"
#include "clsSettings.h"

namespace {

// Used for writing and for reading back, so with another format the rows already stored would give
// an invalid putOn. Seconds are lost: 14:05:59 is kept as 14:05.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd hh:mm");

// A unit the engine would not commit changed nothing, and says so: a
// refused commit must never read as done.
DbError committed(DbTransaction &unit)
{
    if (unit.commit())
        return {};
    return {ado::adErrEngine, QStringLiteral("The change of the postboxes was not committed; nothing was changed."), {}};
}

} // namespace

// The refusal itself becomes the error's number, which is how a caller tells AlreadyThere from
// Gone.
DbError Postboxes::refusal(Refusal prmRefusal)
{
    switch (prmRefusal) {
    case AlreadyThere:
        return {prmRefusal, QStringLiteral("The dossier lies in that postbox already."), {}};
    case Gone:
        return {prmRefusal, QStringLiteral("A dossier was taken out or forwarded by someone else meanwhile."), {}};
    case NoPostbox:
        break;
    }
    return {prmRefusal, QStringLiteral("No postbox is chosen."), {}};
}

// Dossier 42 of type "INV" gives "42;INV". The number holds no semicolon, so parseItem can split
// at the first one whatever the type contains.
QString Postboxes::itemKey(qint32 prmDossierId, const QString &prmDossierType)
{
    return QString::number(prmDossierId) + QLatin1Char(';') + prmDossierType;
}

QString Postboxes::itemValue(const QString &prmPutBy, const QDateTime &prmPutOn, const QString &prmDescription,
                             const QString &prmNote)
{
    // Tabs separate the parts; one in a text would shift the rest.
    const auto clean = [](QString text) { return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified(); };
    // clean also folds line breaks and runs of blanks into one space, so a note of several lines
    // is stored as one.
    const QString head = clean(prmPutBy) + QLatin1Char('\t') + prmPutOn.toString(kDateFormat) + QLatin1Char('\t');
    QString description = clean(prmDescription);
    QString note = clean(prmNote);
    // The 1 is the TAB between description and note. For "Jan" the head is 3 + 1 + 16 + 1 = 21
    // characters, which leaves 233. A description of 200 and a note of 100 do not fit: the note is
    // cut to 33 and the description stays whole. A description of 240 loses the note entirely and
    // is cut to 233 itself.
    qsizetype room = kMostValueCharacters - head.size() - 1;
    if (description.size() + note.size() > room) {
        note.truncate(qMax<qsizetype>(0, room - description.size()));
        description.truncate(qMax<qsizetype>(0, room - note.size()));
    }
    // Matters when the name alone is so long that room turns negative: both texts are then empty
    // and the head is cut as well.
    return (head + description + QLatin1Char('\t') + note).left(kMostValueCharacters);
}

bool Postboxes::parseItem(const QString &prmSection, const QString &prmKey, const QString &prmValue, Item &prmItem)
{
    if (!prmSection.startsWith(kSectionPrefix, Qt::CaseInsensitive))
        return false;
    const qsizetype semicolon = prmKey.indexOf(QLatin1Char(';'));
    bool ok = false;
    const qint32 id = prmKey.left(semicolon).trimmed().toInt(&ok);
    // Without a semicolon, left(-1) returns the whole key, so "42" would pass as a number; the
    // position is therefore tested too. prmItem is still untouched at this point.
    if (semicolon <= 0 || !ok)
        return false;
    const QStringList parts = prmValue.split(QLatin1Char('\t'));
    prmItem.postbox = prmSection.mid(kSectionPrefix.size());
    prmItem.dossierId = id;
    prmItem.dossierType = prmKey.mid(semicolon + 1).trimmed();
    // value() gives an empty text for a part that is not there, so a short or foreign value still
    // yields an item, with an invalid putOn.
    prmItem.putBy = parts.value(0).trimmed();
    prmItem.putOn = QDateTime::fromString(parts.value(1).trimmed(), kDateFormat);
    prmItem.description = parts.value(2).trimmed();
    prmItem.note = parts.value(3).trimmed();
    return true;
}

DbError Postboxes::fncPostboxes(QStringList &prmPostboxes)
{
    prmPostboxes.clear();
    DefaultFolderSettings folders;
    folders.setDbConnection(m_connection);
    if (DbError error = folders.load(kSettingKey); error.isError())
        return error;
    // Filled before the second reading, so after an error from that one the list already holds the
    // folders; the caller has to go by the error.
    prmPostboxes = folders.folders();
    clsSettings store;
    store.setDbConnection(m_connection);
    QStringList held;
    if (const DbError error = store.sectionsStartingWith(kSectionPrefix, held); error.isError())
        return error;
    for (const QString &section : std::as_const(held)) {
        const QString postbox = section.mid(kSectionPrefix.size());
        // Compared without regard to case, so a section for "intake" does not appear beside the
        // folder "Intake". A section that is the bare prefix names no postbox.
        if (!postbox.isEmpty() && !prmPostboxes.contains(postbox, Qt::CaseInsensitive))
            prmPostboxes << postbox;
    }
    return {};
}

DbError Postboxes::fncNotes(const QString &prmPostbox, QStringList &prmNotes)
{
    prmNotes.clear();
    DefaultFolderSettings folders;
    folders.setDbConnection(m_connection);
    if (DbError error = folders.load(kSettingKey); error.isError())
        return error;
    prmNotes = folders.descriptions(prmPostbox);
    return {};
}

DbError Postboxes::fncItems(const QString &prmPostbox, QList<Item> &prmItems)
{
    prmItems.clear();
    clsSettings store;
    store.setDbConnection(m_connection);
    QList<clsSettings::Row> rows;
    if (const DbError error = store.sectionRows(section(prmPostbox), rows); error.isError())
        return error;
    QStringList seen;
    for (const clsSettings::Row &row : std::as_const(rows)) {
        Item item;
        if (!parseItem(row.section, row.key, row.value, item))
            continue;
        // Two people who put one dossier in at the same moment put it in
        // once.
        if (seen.contains(row.key, Qt::CaseInsensitive))
            continue;
        // The first row of a dossier is the one shown, with its own id, time and note.
        seen << row.key;
        item.id = row.id;
        prmItems << item;
    }
    return {};
}

DbError Postboxes::fncPut(const QString &prmPostbox, qint32 prmDossierId, const QString &prmDossierType,
                         const QString &prmDescription, const QString &prmNote)
{
    if (prmPostbox.trimmed().isEmpty())
        return refusal(NoPostbox);
    const QString key = itemKey(prmDossierId, prmDossierType);
    clsSettings store;
    store.setDbConnection(m_connection);
    bool there = false;
    if (const DbError error = store.hasSetting(section(prmPostbox), key, there); error.isError())
        return error;
    if (there)
        return refusal(AlreadyThere);
    // Looking and adding are separate steps, so two people can both find the postbox without the
    // dossier; fncItems shows such a pair once.
    const DbError error = store.addSetting(section(prmPostbox), key,
                                           itemValue(m_userName, QDateTime::currentDateTime(), prmDescription, prmNote));
    return error;
}

DbError Postboxes::fncForward(const QList<Item> &prmItems, const QString &prmTarget)
{
    if (prmTarget.trimmed().isEmpty())
        return refusal(NoPostbox);
    DbTransaction unit(m_connection);
    if (!unit.isActive())
        return unit.error();
    clsSettings store;
    store.setDbConnection(m_connection);
    // Taken once, so items forwarded together carry the same time.
    const QDateTime now = QDateTime::currentDateTime();
    for (const Item &item : prmItems) {
        // Without this test hasSetting would find the item's own row in the target, and the branch
        // for a dossier already there would delete it.
        if (item.postbox.compare(prmTarget, Qt::CaseInsensitive) == 0)
            continue;
        const QString key = itemKey(item.dossierId, item.dossierType);
        bool there = false;
        if (const DbError error = store.hasSetting(section(prmTarget), key, there); error.isError())
            return error;
        // Receives the number of rows touched. When the target has the dossier already, only the
        // source row goes, and the target keeps its own description and note.
        qint64 rows = 0;
        // The one who forwards it is the one it comes from now.
        const DbError error = there ? store.deleteSetting(section(item.postbox), key, rows)
                                    : store.moveSetting(section(item.postbox), key, section(prmTarget),
                                                        itemValue(m_userName, now, item.description, item.note), rows);
        if (error.isError())
            return error;
        // No row touched means that the item, as the caller read it, has left its postbox.
        // Returning here skips the commit for the items before it too.
        if (rows <= 0)
            return refusal(Gone);
    }
    return committed(unit);
}

DbError Postboxes::fncTakeOut(const QList<Item> &prmItems)
{
    DbTransaction unit(m_connection);
    if (!unit.isActive())
        return unit.error();
    clsSettings store;
    store.setDbConnection(m_connection);
    for (const Item &item : prmItems) {
        qint64 rows = 0;
        // The row is found by section and key, not by item.id. An item listed twice therefore ends
        // in Gone, since its row went the first time.
        if (const DbError error = store.deleteSetting(section(item.postbox), itemKey(item.dossierId, item.dossierType), rows);
            error.isError())
            return error;
        if (rows <= 0)
            return refusal(Gone);
    }
    return committed(unit);
}
