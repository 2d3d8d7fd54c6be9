#pragma once

#include "DbError.h"

#include <QString>

// The add-in's extension of the office suite, installed for the user with
// the suite's own package manager (unopkg); for root, which the package
// manager lets install only for every user, shared.
namespace OfficeExtension {

// The extension's identifier in the suite.
inline const QString kIdentifier = QStringLiteral("org.archivon.addin");

// The extension's package: ARCHIVON_ADDIN_OXT in the environment when set,
// else the one this library was built with.
QString fncPackage();

// Installs (yes) the package for the user, replacing an earlier one, or
// removes (no) it; removing one that is not installed is no failure. A
// failure says why: the suite is not installed, the package is missing, the
// package manager refused.
[[nodiscard]] DbError fncInstall(bool prmInstall);

} // namespace OfficeExtension
