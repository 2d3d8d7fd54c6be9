#pragma once

#include "DbError.h"

#include <QString>
#include <QStringList>

// The add-in's extension of the mail program, installed for the user: the
// package goes into every profile of the user's mail program (it is
// enabled there once the person allows it at the program's next start),
// and the manifest of the add-in's native host, which names the host
// program and lets only the extension call it, into the user's folder of
// such manifests.
namespace ThunderbirdExtension {

// The extension's package: ARCHIVON_MAIL_XPI in the environment when set,
// else the one this library was built with.
QString fncPackage();
// The native host program: ARCHIVON_MAIL_HOST when set, else the build's.
QString fncHostProgram();

// The folders of the user's profiles, as the mail program lists them in
// ~/.thunderbird/profiles.ini; the ones that exist.
QStringList fncProfiles();
// The native host's manifest: ~/.mozilla/native-messaging-hosts/<host>.json.
QString fncHostManifest();
// The text of the host's manifest for that host program.
QByteArray fncHostManifestText(const QString &prmHostProgram);

// Installs (yes) the package into every profile and the host's manifest,
// replacing earlier ones, or removes (no) both; what is not installed is
// no failure to remove. A failure says why: the mail program has no
// profile yet, the package or the host is missing, a file could not be
// written.
[[nodiscard]] DbError fncInstall(bool prmInstall);

} // namespace ThunderbirdExtension
