#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QList>
#include <QString>

#include <functional>

class PromptService;
class SearchWindow;
class clsTranslate;
class clsUserAuth;

// One cabinet: a dossier type as the main window keeps it.
struct DossierTypeEntry {
    QString DossierType;        // the type's key
    QString DossierDescription; // the cabinet's caption
    qint32 TypeId = 0;
    // ";"-lists of users and groups; empty admits everyone.
    QString ShowCabinet;
    QString OpenDossier;
    QString CreateDossier;
    // The user may create dossiers of this type.
    bool CanCreate = true;
};

// The cabinet window without its widgets: the list of dossier types, what
// the user may do with each, and the roads that open a type's search.
class Cabinets {
public:
    // What the user sees of a cabinet and may do with it.
    struct Access {
        bool visible = true;   // ShowCabinet
        bool enabled = true;   // OpenDossier: the cabinet reacts to clicks
        bool quickOpen = true; // offered by the quick-open bar
        bool canCreate = true; // CreateDossier
    };

    // The picture of a colour name as the settings window writes it: 1
    // (grey, also for every name not known) to 11.
    static qint32 fncColorIndex(const QString &prmColor);
    // The colour name stored for a type ("Cabinet " and its key, "Color").
    static QString fncReadColor(const DbConnection &prmDbConnection, const QString &prmDossierType);
    // The type lists decide only while rights are in use.
    static Access fncAccess(const DossierTypeEntry &prmEntry, bool prmRightsInUse, const QString &prmUser,
                            const QString &prmGroups);

    struct TypesRead {
        bool failed = false; // the table could not be read
        DbError error;
        QList<DossierTypeEntry> types;
    };
    // tblDossierTypes in the order the database gives its rows.
    static TypesRead fncReadTypes(const DbConnection &prmDbConnection);

    // What the main window does while no dossier type exists: it may open
    // the settings window (a user without the right to create types gets
    // none), or say it cannot.
    struct NoTypesSeams {
        // Opens the settings window modally; false when this version has
        // none.
        std::function<bool(bool allowCreate, bool allowDelete, bool allowUpdate)> openSettings;
    };
    enum class Loaded { Ready, EndProgram };
    // Reads the types; while there are none it tells the user, clears the
    // users tree's relation rows and opens the settings window, and asks
    // again. A user who cannot make a type there, and a database that
    // cannot be read, are offered to try again or to end the program.
    Loaded fncLoadTypes(const DbConnection &prmDbConnection, const clsTranslate *prmTranslate,
                        const clsUserAuth *prmUserAuth, bool prmWorkLocal, const NoTypesSeams &prmSeams);

    // The user and rights the filters use; read at each SetButtons.
    void setUser(const QString &prmUser, const QString &prmGroups, bool prmRightsInUse);
    const QString &user() const { return m_user; }
    const QString &groups() const { return m_groups; }
    bool rightsInUse() const { return m_rightsInUse; }

    QList<DossierTypeEntry> glbTypes;
    qint32 glbNumberOfTypes() const { return qint32(glbTypes.size()); }
    // The rights "ReadDossiers" and "CreateDossiers" as last applied by
    // the menu rights.
    bool glbReadDossiers = false;
    bool glbCreateDossiers = false;

    // Sets CanCreate of every entry and answers each entry's access.
    QList<Access> fncApplyAccess();
    // The quick-open bar's lists: descriptions and type keys of the types
    // the user may open, ";"-separated.
    void fncQuickOpenLists(QString &prmTypes, QString &prmTypeIds) const;
    // The first entry of that key (exact), or nothing.
    const DossierTypeEntry *fncFindType(const QString &prmDossierType) const;
    // Whether the user may open dossiers of the type: the right
    // "ReadDossiers", and its OpenDossier list while rights are in use.
    bool fncMayOpen(const DossierTypeEntry &prmEntry) const;
    // The types the user may open, in order.
    QList<DossierTypeEntry> fncOpenableTypes() const;
    // The types the user may see (ShowCabinet while rights are in use), in
    // order.
    QList<DossierTypeEntry> fncVisibleTypes() const;

    // Prepares the search window for a type and shows it, or runs its
    // search hidden. Nothing happens for a type the list does not hold or
    // one the user may not open (which is said). prmAllowNew is the state
    // of the menu entry "Nieuw"; prmPrompts says what is refused or cannot
    // be read. No error, or why not: the refusal below as its number, with
    // the reason the type could not be read in the description.
    enum Refusal : qint32 { UnknownType = 1, NotAllowed = 2, NoWindow = 3, TypeNotRead = 4 };
    [[nodiscard]] DbError fncOpenTypeSearch(SearchWindow *prmSearchForm, const QString &prmDossierType, const QString &prmSearchString,
                                            bool prmShow, bool prmAllowNew, qint32 prmDbMode,
                                            const DbConnection &prmDbConnection, const clsTranslate *prmTranslate,
                                            PromptService &prmPrompts) const;

private:
    QList<DossierTypeEntry> typesWhere(const std::function<bool(const Access &)> &prmAllowed) const;

    QString m_user;
    QString m_groups;
    bool m_rightsInUse = false;
};
