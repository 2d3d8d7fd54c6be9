#pragma once

#include "DatabaseImport.h"
#include "DbConnection.h"
#include "DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

class clsTranslate;

// What was done away from the office, in the local database, and how it
// comes home. The local database starts as a copy of the shared one; what
// it holds besides is told apart by the rows' GUIDs: a dossier, a dossier's
// tab or a document whose GUID the shared database does not hold was made
// offline, and a dossier both hold with other values was changed on one
// side or both. Rows without a GUID cannot be told apart and count as
// copies.
//
// Bringing the work home is the import of another database (its check,
// its one picture of the source, its matching by GUID and its lines per
// table), the local database being the source; the documents' files go
// into the shared store first, each under the name the shared office gives
// it: a document whose number the office has given another one meanwhile
// comes under the new number the import gives it, and its file under that
// number's name. Nothing is ever taken away from either side: a row the
// import refuses and a dossier changed on both sides are named and stay in
// the local database until they are settled.
//
// No windows and no questions: the caller asks before and tells after;
// no unit of work is open on either database when a function returns.
class OfflineWork {
public:
    struct Dossier {
        QString guid;
        QString description;
    };
    struct Document {
        qint64 docId = 0;
        QString guid;
        QString description;
        qint32 insertDate = 0;
        QString type;
    };
    struct Found {
        // Made offline.
        QList<Dossier> dossiers;
        // A tab made offline in a dossier the shared office holds: its
        // dossier.
        QList<Dossier> tabsIn;
        QList<Document> documents;
        // Held by both databases with other values.
        QList<Dossier> changed;
        // The databases could not be compared: nothing may be taken as a
        // copy then.
        DbError error;

        bool isEmpty() const
        {
            return dossiers.isEmpty() && tabsIn.isEmpty() && documents.isEmpty() && changed.isEmpty()
                && !error.isError();
        }
        // One line per dossier and document, in the person's language.
        QStringList lines(const clsTranslate *prmTranslate) const;
    };

    // Compares the local database with the shared one; both only read.
    [[nodiscard]] static Found fncFind(const DbConnection &prmLocal, const DbConnection &prmShared);

    struct Brought {
        // Everything made offline is in the shared office now.
        bool complete = false;
        // The import's lines, then one per file copied or not.
        QStringList lines;
        // What did not come home, and why: a refusal, a conflict, a file.
        QStringList notHome;
        qint32 filesCopied = 0;
    };

    // Brings what fncFind finds into the shared office: the import's check
    // and plan, the documents' files into the shared store under the
    // numbers the plan gives them (byte for byte, each through a temporary
    // name, never over another file: a file of that name with other bytes
    // stops the run before any row is written), then the rows by the
    // import, probing for every row already there. A second run brings
    // nothing twice.
    [[nodiscard]] static Brought fncBringHome(const DbConnection &prmLocal, const DbConnection &prmShared,
                                              const clsTranslate *prmTranslate);

    // Opens the local database of data source prmName as the main program
    // finds it (the INI file beside the program, then the data sources).
    [[nodiscard]] static DbError fncOpenDataSource(const QString &prmName, DbConnection &prmConnection);

    // Keeps a whole copy of the local file database beside it under a
    // dated name: its path, or empty with *prmError.
    [[nodiscard]] static QString fncKeepAside(const DbConnection &prmLocal, DbError *prmError);
};
