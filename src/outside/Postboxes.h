#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The postboxes through which an office hands dossiers on: a postbox is a
// named tray ("Intake", "Team A\Review"); it holds dossiers, each put there
// by someone with a short note, until someone takes it out or forwards it
// to another postbox.
//
// Which postboxes exist is what the administrators keep under the settings
// key "ALLPOSTBOXES" (the folders of that key, edited with the settings
// control; a folder's descriptions are the notes offered when a dossier is
// put there). What a postbox holds lives in tblSettings too, apart from
// the key's own rows so that copying the key's settings copies no dossier:
//   Section  "POSTBOX\<postbox>"
//   SKey     "<dossier id>;<dossier type code>"   (a dossier once per postbox)
//   Value    put by, TAB, date and time (yyyy-MM-dd hh:mm), TAB, the
//            dossier's description, TAB, the note; cut to the column's 255
//            characters, the note and then the description first.
// A postbox that is no longer among the folders but still holds dossiers
// is shown all the same, so that nothing put in one is lost from sight.
class Postboxes {
public:
    static inline const QString kSettingKey = QStringLiteral("ALLPOSTBOXES");
    static inline const QString kSectionPrefix = QStringLiteral("POSTBOX\\");
    static constexpr int kMostValueCharacters = 255;

    // Why a dossier was not put, forwarded or taken out: the number of the
    // DbError those answer. A failure of the store itself comes with the
    // store's own error; nothing was changed then.
    enum Refusal : qint32 {
        // The dossier lies in that postbox already.
        AlreadyThere = 1,
        // A dossier was taken out or moved by someone else meanwhile.
        Gone = 2,
        NoPostbox = 3,
    };

    struct Item {
        qint32 id = 0;          // the row's Id
        QString postbox;
        qint32 dossierId = 0;   // the dossier's RefId
        QString dossierType;    // its type code
        QString putBy;
        QDateTime putOn;
        QString description;
        QString note;
    };

    void setDbConnection(const DbConnection &prmDbConnection) { m_connection = prmDbConnection; }
    DbConnection dbConnection() const { return m_connection; }
    // Who puts dossiers in, as the items record it.
    void setUserName(const QString &prmUserName) { m_userName = prmUserName; }

    // The postboxes in the administrators' order, then those that only
    // hold dossiers, by name.
    [[nodiscard]] DbError fncPostboxes(QStringList &prmPostboxes);
    // The notes offered for a postbox.
    [[nodiscard]] DbError fncNotes(const QString &prmPostbox, QStringList &prmNotes);
    // What a postbox holds, oldest first.
    [[nodiscard]] DbError fncItems(const QString &prmPostbox, QList<Item> &prmItems);

    // Puts a dossier into a postbox.
    [[nodiscard]] DbError fncPut(const QString &prmPostbox, qint32 prmDossierId, const QString &prmDossierType,
                                 const QString &prmDescription, const QString &prmNote);
    // Forwards the items (as read) to another postbox, all or none: Gone
    // when one of them was moved or taken out meanwhile. An item whose
    // dossier lies in the target already joins it there.
    [[nodiscard]] DbError fncForward(const QList<Item> &prmItems, const QString &prmTarget);
    // Takes the items out, all or none: Gone as above.
    [[nodiscard]] DbError fncTakeOut(const QList<Item> &prmItems);

    static QString section(const QString &prmPostbox) { return kSectionPrefix + prmPostbox; }
    static QString itemKey(qint32 prmDossierId, const QString &prmDossierType);
    // The stored value of an item, cut to fit.
    static QString itemValue(const QString &prmPutBy, const QDateTime &prmPutOn, const QString &prmDescription,
                             const QString &prmNote);
    [[nodiscard]] static bool parseItem(const QString &prmSection, const QString &prmKey, const QString &prmValue, Item &prmItem);

private:
    [[nodiscard]] static DbError refusal(Refusal prmRefusal);

    DbConnection m_connection;
    QString m_userName;
};
