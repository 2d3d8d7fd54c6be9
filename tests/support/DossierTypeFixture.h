#pragma once

#include "DbConnection.h"

#include <QList>
#include <QString>

class clsDossierType;

// A dossier type as a test needs it, made the way the settings window
// makes one: its fields in order, its tabs after the tab "Dossier" every
// new type starts with.
struct TypeLayout {
    struct Field {
        QString name;
        qint32 isKey = 0;
        qint32 isSearch = 0;
        // Its place in the dossier's description; 0 for none.
        qint32 inDescription = 0;
    };
    struct Tab {
        QString type;
        QString description;
        bool autoCreate = true;
    };
    // What becomes of the tab "Dossier" the type starts with.
    enum class OwnTab { Kept, NotForNewDossiers, Removed };

    // A type of that key without fields and without any tab.
    static TypeLayout withoutTabs(const QString &key)
    {
        TypeLayout layout;
        layout.key = key;
        layout.ownTab = OwnTab::Removed;
        return layout;
    }

    QString key;
    QString description;
    QList<Field> fields;
    QList<Tab> tabs;
    bool useMemo = false;
    OwnTab ownTab = OwnTab::Kept;
};

// Makes the type and loads it, as it now stands in the database, into
// prmType (which then holds the connection): true, or false with *prmWhy.
bool makeDossierType(const DbConnection &prmDbConnection, const TypeLayout &prmLayout, clsDossierType &prmType,
                     QString *prmWhy);
