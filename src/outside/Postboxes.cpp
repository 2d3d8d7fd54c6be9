#include "Postboxes.h"

#include "DefaultFolderSettings.h"
#include "Recordset.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd hh:mm");

// Every section of a postbox lies between these two: "]" follows "\".
QString sectionsFrom()
{
    return Postboxes::kSectionPrefix;
}

QString sectionsBefore()
{
    QString end = Postboxes::kSectionPrefix;
    end.back() = QChar(end.back().unicode() + 1);
    return end;
}

} // namespace

qint32 Postboxes::fail(const DbError &prmError)
{
    m_error = prmError;
    return Failed;
}

QString Postboxes::itemKey(qint32 prmDossierId, const QString &prmDossierType)
{
    return QString::number(prmDossierId) + QLatin1Char(';') + prmDossierType;
}

QString Postboxes::itemValue(const QString &prmPutBy, const QDateTime &prmPutOn, const QString &prmDescription,
                             const QString &prmNote)
{
    // Tabs separate the parts; one in a text would shift the rest.
    const auto clean = [](QString text) { return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified(); };
    const QString head = clean(prmPutBy) + QLatin1Char('\t') + prmPutOn.toString(kDateFormat) + QLatin1Char('\t');
    QString description = clean(prmDescription);
    QString note = clean(prmNote);
    qsizetype room = kMostValueCharacters - head.size() - 1;
    if (description.size() + note.size() > room) {
        note.truncate(qMax<qsizetype>(0, room - description.size()));
        description.truncate(qMax<qsizetype>(0, room - note.size()));
    }
    return (head + description + QLatin1Char('\t') + note).left(kMostValueCharacters);
}

bool Postboxes::parseItem(const QString &prmSection, const QString &prmKey, const QString &prmValue, Item &prmItem)
{
    if (!prmSection.startsWith(kSectionPrefix, Qt::CaseInsensitive))
        return false;
    const qsizetype semicolon = prmKey.indexOf(QLatin1Char(';'));
    bool ok = false;
    const qint32 id = prmKey.left(semicolon).trimmed().toInt(&ok);
    if (semicolon <= 0 || !ok)
        return false;
    const QStringList parts = prmValue.split(QLatin1Char('\t'));
    prmItem.postbox = prmSection.mid(kSectionPrefix.size());
    prmItem.dossierId = id;
    prmItem.dossierType = prmKey.mid(semicolon + 1).trimmed();
    prmItem.putBy = parts.value(0).trimmed();
    prmItem.putOn = QDateTime::fromString(parts.value(1).trimmed(), kDateFormat);
    prmItem.description = parts.value(2).trimmed();
    prmItem.note = parts.value(3).trimmed();
    return true;
}

qint32 Postboxes::fncPostboxes(QStringList &prmPostboxes)
{
    prmPostboxes.clear();
    m_error = DbError();
    DefaultFolderSettings folders;
    folders.setDbConnection(m_connection);
    if (folders.load(kSettingKey) != DefaultFolderSettings::Done)
        return fail(folders.lastError());
    prmPostboxes = folders.folders();
    const RecordsetPtr held = Recordset::open(
        m_connection,
        QStringLiteral("SELECT DISTINCT Section FROM tblSettings WHERE Section >= ? AND Section < ? ORDER BY Section"),
        {sectionsFrom(), sectionsBefore()});
    if (!held->isOpen())
        return fail(held->lastError());
    for (; !held->Eof(); held->MoveNext()) {
        const QString postbox = held->Fields(0).Value().toString().trimmed().mid(kSectionPrefix.size());
        if (!postbox.isEmpty() && !prmPostboxes.contains(postbox, Qt::CaseInsensitive))
            prmPostboxes << postbox;
    }
    return Done;
}

qint32 Postboxes::fncNotes(const QString &prmPostbox, QStringList &prmNotes)
{
    prmNotes.clear();
    m_error = DbError();
    DefaultFolderSettings folders;
    folders.setDbConnection(m_connection);
    if (folders.load(kSettingKey) != DefaultFolderSettings::Done)
        return fail(folders.lastError());
    prmNotes = folders.descriptions(prmPostbox);
    return Done;
}

qint32 Postboxes::fncItems(const QString &prmPostbox, QList<Item> &prmItems)
{
    prmItems.clear();
    m_error = DbError();
    const RecordsetPtr rows = Recordset::open(
        m_connection, QStringLiteral("SELECT Id, Section, SKey, Value FROM tblSettings WHERE Section = ? ORDER BY Id"),
        {section(prmPostbox)});
    if (!rows->isOpen())
        return fail(rows->lastError());
    QStringList seen;
    for (; !rows->Eof(); rows->MoveNext()) {
        Item item;
        const QString key = rows->Fields(2).Value().toString().trimmed();
        if (!parseItem(rows->Fields(1).Value().toString().trimmed(), key, rows->Fields(3).Value().toString(), item))
            continue;
        // Two people who put one dossier in at the same moment put it in
        // once.
        if (seen.contains(key, Qt::CaseInsensitive))
            continue;
        seen << key;
        item.id = rows->Fields(0).Value().toInt();
        prmItems << item;
    }
    return Done;
}

qint32 Postboxes::fncPut(const QString &prmPostbox, qint32 prmDossierId, const QString &prmDossierType,
                         const QString &prmDescription, const QString &prmNote)
{
    m_error = DbError();
    if (prmPostbox.trimmed().isEmpty())
        return NoPostbox;
    const QString key = itemKey(prmDossierId, prmDossierType);
    const RecordsetPtr there = Recordset::open(
        m_connection, QStringLiteral("SELECT Id FROM tblSettings WHERE Section = ? AND SKey = ?"),
        {section(prmPostbox), key});
    if (!there->isOpen())
        return fail(there->lastError());
    if (!there->Eof())
        return AlreadyThere;
    const DbError error = dbExecute(
        m_connection, QStringLiteral("INSERT INTO tblSettings (Section, SKey, Value) VALUES (?, ?, ?)"),
        {section(prmPostbox), key,
         itemValue(m_userName, QDateTime::currentDateTime(), prmDescription, prmNote)});
    return error.isError() ? fail(error) : Done;
}

qint32 Postboxes::fncForward(const QList<Item> &prmItems, const QString &prmTarget)
{
    m_error = DbError();
    if (prmTarget.trimmed().isEmpty())
        return NoPostbox;
    DbTransaction unit(m_connection);
    if (!unit.isActive())
        return fail(unit.error());
    const QDateTime now = QDateTime::currentDateTime();
    for (const Item &item : prmItems) {
        if (item.postbox.compare(prmTarget, Qt::CaseInsensitive) == 0)
            continue;
        const QString key = itemKey(item.dossierId, item.dossierType);
        const RecordsetPtr there = Recordset::open(
            m_connection, QStringLiteral("SELECT Id FROM tblSettings WHERE Section = ? AND SKey = ?"),
            {section(prmTarget), key});
        if (!there->isOpen())
            return fail(there->lastError());
        qint64 rows = 0;
        DbError error;
        if (!there->Eof()) {
            error = dbExecute(m_connection, QStringLiteral("DELETE FROM tblSettings WHERE Section = ? AND SKey = ?"),
                              {section(item.postbox), key}, &rows);
        } else {
            // The one who forwards it is the one it comes from now.
            error = dbExecute(m_connection,
                              QStringLiteral("UPDATE tblSettings SET Section = ?, Value = ? WHERE Section = ? AND SKey = ?"),
                              {section(prmTarget), itemValue(m_userName, now, item.description, item.note),
                               section(item.postbox), key},
                              &rows);
        }
        if (error.isError())
            return fail(error);
        if (rows <= 0)
            return Gone;
    }
    return unit.commit() ? Done : fail(unit.error());
}

qint32 Postboxes::fncTakeOut(const QList<Item> &prmItems)
{
    m_error = DbError();
    DbTransaction unit(m_connection);
    if (!unit.isActive())
        return fail(unit.error());
    for (const Item &item : prmItems) {
        qint64 rows = 0;
        const DbError error =
            dbExecute(m_connection, QStringLiteral("DELETE FROM tblSettings WHERE Section = ? AND SKey = ?"),
                      {section(item.postbox), itemKey(item.dossierId, item.dossierType)}, &rows);
        if (error.isError())
            return fail(error);
        if (rows <= 0)
            return Gone;
    }
    return unit.commit() ? Done : fail(unit.error());
}
