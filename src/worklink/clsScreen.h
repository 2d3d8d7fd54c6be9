#pragma once

#include "DbConnection.h"
#include "DbError.h"
#include "clsScreenSetting.h"

#include <QList>
#include <QString>
#include <QVariant>

// One recorded screen of another program: its elements in recording
// order, each keyed by its row's id as text, with the type, application
// and screen name it was loaded for.
class clsScreen {
public:
    // Loads the screen's elements (prmScreenId: tblScreens.ScreenId) for
    // the type with TypeId prmDossierType. 0, or the error's number with
    // lastError() set; the elements read before a failure stay.
    [[nodiscard]] qint32 GetScreen(qint32 prmDossierType, const QString &prmApplicationName, const QString &prmScreenName,
                     const DbConnection &prmDbConnection, qint32 prmScreenId);
    // Appends an element under the key sKey (none when sKey is "").
    clsScreenSetting &Add(qint32 Id, const QString &Class, const QString &WindowText, const QString &FieldDescription,
                          qint32 FieldOrder, const QString &SearchTokens, const QString &sKey);
    // By position from 1, or by key; nullptr when there is none.
    clsScreenSetting *Item(const QVariant &vntIndexKey);
    qint32 Count() const { return qint32(m_items.size()); }
    void Remove(const QVariant &vntIndexKey);

    QList<clsScreenSetting>::const_iterator begin() const { return m_items.cbegin(); }
    QList<clsScreenSetting>::const_iterator end() const { return m_items.cend(); }

    qint32 DossierType() const { return m_dossierType; }
    QString ApplicationName() const { return m_applicationName; }
    QString ScreenName() const { return m_screenName; }
    qint32 ScreenId() const { return m_screenId; }
    const DbError &lastError() const { return m_error; }

private:
    qsizetype indexOf(const QVariant &vntIndexKey) const;

    QList<clsScreenSetting> m_items;
    QStringList m_keys;
    qint32 m_dossierType = 0;
    QString m_applicationName;
    QString m_screenName;
    qint32 m_screenId = 0;
    DbError m_error;
};
