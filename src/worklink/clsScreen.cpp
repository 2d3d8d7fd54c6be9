/*
 * Fills one screen with the element rows stored for a type and screen id, and finds or removes
 * elements by position or key. GetScreen remembers what it was asked for, reads the rows and
 * passes each to Add, which appends the element and its key to two lists that share their indexes.
 */
#include "clsScreen.h"

#include "ScreenDefinitions.h"

qint32 clsScreen::GetScreen(qint32 prmDossierType, const QString &prmApplicationName, const QString &prmScreenName,
                            const DbConnection &prmDbConnection, qint32 prmScreenId)
{
    m_dossierType = prmDossierType;
    m_applicationName = prmApplicationName;
    m_screenName = prmScreenName;
    m_screenId = prmScreenId;
    m_error = {};
    // By the screen's own id: another type's screen with the same names
    // is another screen.
    QList<clsScreenSetting> rows;
    m_error = ScreenDefinitions::fncScreenRows(prmDbConnection, prmDossierType, prmScreenId, rows);
    for (const clsScreenSetting &row : rows) {
        Add(row.Id(), row.Class(), row.WindowText(), row.FieldDescription(), row.FieldOrder(), row.SearchTokens(),
            QString::number(row.Id()));
    }
    return m_error.number;
}

clsScreenSetting &clsScreen::Add(qint32 Id, const QString &Class, const QString &WindowText,
                                 const QString &FieldDescription, qint32 FieldOrder, const QString &SearchTokens,
                                 const QString &sKey)
{
    clsScreenSetting item;
    item.setId(Id);
    item.setClass(Class);
    item.setWindowText(WindowText);
    item.setFieldDescription(FieldDescription);
    item.setFieldOrder(FieldOrder);
    item.setSearchTokens(SearchTokens);
    m_items.append(item);
    // A key that is taken stays with the element that has it.
    m_keys.append(sKey.isEmpty() || m_keys.contains(sKey) ? QString() : sKey);
    // The reference points into the list, so rely on it only until the next Add or Remove.
    return m_items.last();
}

qsizetype clsScreen::indexOf(const QVariant &vntIndexKey) const
{
    if (vntIndexKey.typeId() == QMetaType::QString) {
        const QString key = vntIndexKey.toString();
        // Elements without a key hold an empty one, so a search for empty text would find the
        // first of those.
        return key.isEmpty() ? -1 : m_keys.indexOf(key);
    }
    bool ok = false;
    const qsizetype position = vntIndexKey.toLongLong(&ok);
    // With three elements, 1 to 3 give indexes 0 to 2, while 0 and 4 give -1.
    return ok && position >= 1 && position <= m_items.size() ? position - 1 : -1;
}

clsScreenSetting *clsScreen::Item(const QVariant &vntIndexKey)
{
    const qsizetype index = indexOf(vntIndexKey);
    return index < 0 ? nullptr : &m_items[index];
}

void clsScreen::Remove(const QVariant &vntIndexKey)
{
    const qsizetype index = indexOf(vntIndexKey);
    if (index < 0)
        return;
    m_items.removeAt(index);
    // The key must go at the same index, or later keys would name the wrong elements.
    m_keys.removeAt(index);
}
