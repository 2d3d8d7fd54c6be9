/*
 * Loads the screens of one dossier type into a deque, with a second list holding the key of the
 * screen at the same index. GetScreens sets the type first, because Add loads each new screen for
 * the type kept in m_dossierType. Item and Remove both resolve a position or key through indexOf.
 */
#include "clsAllScreens.h"

#include "ScreenDefinitions.h"

qint32 clsAllScreens::GetScreens(qint32 prmDossierType, const DbConnection &prmDbConnection)
{
    m_dossierType = prmDossierType;
    m_error = {};
    QList<ScreenDefinitions::Screen> screens;
    m_error = ScreenDefinitions::fncScreensOfType(prmDbConnection, prmDossierType, screens);
    for (const ScreenDefinitions::Screen &screen : screens) {
        const clsScreen &added = Add(screen.Description, screen.ApplicationName, prmDbConnection,
                                     QStringLiteral("key") + QString::number(screen.ScreenId), screen.ScreenId);
        // Only the first error is kept; a screen that fails stays in the list and the ones after
        // it still load.
        if (!m_error.isError())
            m_error = added.lastError();
    }
    return m_error.number;
}

clsScreen &clsAllScreens::Add(const QString &prmDescription, const QString &prmApplicationName,
                              const DbConnection &prmDbConnection, const QString &sKey, qint32 prmScreenId)
{
    m_items.emplace_back();
    clsScreen &screen = m_items.back();
    // kept: the screen's lastError() says why, where GetScreens reads it.
    (void)screen.GetScreen(m_dossierType, prmApplicationName, prmDescription, prmDbConnection, prmScreenId);
    // A taken or empty key is stored as an empty one, so both lists stay equally long.
    m_keys.append(sKey.isEmpty() || m_keys.contains(sKey) ? QString() : sKey);
    return screen;
}

qsizetype clsAllScreens::indexOf(const QVariant &vntIndexKey) const
{
    // Text is looked up as a key, so "2" does not mean position 2, whereas the number 2 gives
    // index 1.
    if (vntIndexKey.typeId() == QMetaType::QString) {
        const QString key = vntIndexKey.toString();
        return key.isEmpty() ? -1 : m_keys.indexOf(key);
    }
    bool ok = false;
    const qsizetype position = vntIndexKey.toLongLong(&ok);
    return ok && position >= 1 && position <= qsizetype(m_items.size()) ? position - 1 : -1;
}

clsScreen *clsAllScreens::Item(const QVariant &vntIndexKey)
{
    const qsizetype index = indexOf(vntIndexKey);
    return index < 0 ? nullptr : &m_items[size_t(index)];
}

void clsAllScreens::Remove(const QVariant &vntIndexKey)
{
    const qsizetype index = indexOf(vntIndexKey);
    if (index < 0)
        return;
    m_items.erase(m_items.begin() + index);
    m_keys.removeAt(index);
}
