#pragma once

#include "DbConnection.h"
#include "FileDevices.h"
#include "PromptService.h"

#include <QString>

class clsTranslate;

// Asks the person which database of the system to import and opens it as a
// connection of its own: a database on a server (a MariaDB/MySQL server
// named as host, host:port or host/database, or the name of a configured
// data source), or a database file. The start-up of a new server database
// and the maintenance page ask the same way.
//
// A database file is someone else's: it is opened for reading only, and
// nothing is made beside it or beside what a link to it names.
//
// A password typed here serves this one connection: it is neither kept
// nor written anywhere, and the connection is made with the driver's own
// settings, never with a text built from what was typed.
namespace ImportSource {

struct Opened {
    // Open when there is a database to import; null when the person chose
    // none or it did not open.
    DbConnection connection;
    // What the person chose (the server, source or file), for a message.
    QString named;
    // Why the chosen database did not open, in the person's language;
    // empty when it opened or when nothing was chosen.
    QString error;
    bool cancelled() const { return connection.isNull() && error.isEmpty(); }
    // Cancelled after the person chose to import from a server or a file:
    // an import was begun and left (no server name, no file chosen).
    bool abandoned = false;
};

// The database a server database is imported from when the person names
// only the server.
inline const QString kServerDatabase = QStringLiteral("Archivon");
// The files the open-file dialog offers first: every database file, in
// whatever folder and under whatever name it was kept.
inline const QString kFilePattern = QStringLiteral("*.db");

// prmTranslate may be null: the texts are then shown as they stand (the
// start-up asks before the translator is made). prmDefault is the button
// of the first question that Enter takes. A database file is first opened
// through prmDevices (a test's failing files).
[[nodiscard]] Opened fncAskAndOpen(PromptService &prmPrompts, const clsTranslate *prmTranslate, quintptr prmOwner = 0,
                                   prompt::DefaultButton prmDefault = prompt::DefaultButton1,
                                   FileDevices &prmDevices = FileDevices::system());

// Opens a server database named as the person types it: a configured data
// source, or host[:port][/database] with the user name and password given.
// Kept apart for the tests.
struct ServerName {
    QString host;
    int port = 3306;
    QString database;
};
ServerName fncParseServerName(const QString &prmTyped);

} // namespace ImportSource
