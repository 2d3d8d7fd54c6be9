#pragma once

#include "DbConnection.h"
#include "DbError.h"
#include "clsScreen.h"

#include <QString>
#include <QVariant>

#include <deque>

// The recorded screens of one dossier type, in the order they were
// recorded, each keyed "key" and its ScreenId.
class clsAllScreens {
public:
    // By position from 1, or by key; nullptr when there is none.
    clsScreen *Item(const QVariant &vntIndexKey);
    qint32 Count() const { return qint32(m_items.size()); }
    void Remove(const QVariant &vntIndexKey);

    std::deque<clsScreen>::const_iterator begin() const { return m_items.cbegin(); }
    std::deque<clsScreen>::const_iterator end() const { return m_items.cend(); }

    // Loads every screen of the type with TypeId prmDossierType. 0, or the
    // number of the first error with lastError() set; what could be read
    // stays.
    [[nodiscard]] qint32 GetScreens(qint32 prmDossierType, const DbConnection &prmDbConnection);
    // Makes one screen, loads it for the kept type and adds it under sKey.
    clsScreen &Add(const QString &prmDescription, const QString &prmApplicationName,
                   const DbConnection &prmDbConnection, const QString &sKey, qint32 prmScreenId);

    qint32 DossierType() const { return m_dossierType; }
    const DbError &lastError() const { return m_error; }

private:
    qsizetype indexOf(const QVariant &vntIndexKey) const;

    // A deque: a screen handed out stays where it is while others are added.
    std::deque<clsScreen> m_items;
    QStringList m_keys;
    qint32 m_dossierType = 0;
    DbError m_error;
};
