#pragma once

#include <QString>
#include <QStringList>

class UserSettingsStore;

// The add-in's registration under the office programs, kept in the
// per-user settings store: application "Office", one section per program,
// "<program>\Addins\<ProgID>", with the values FriendlyName, Description,
// LoadBehavior and CommandLineSafe.
namespace modRegister {

// The settings store's application name for the office programs' keys.
inline const QString kOffice = QStringLiteral("Office");

// The office programs the add-in registers with, in their fixed order;
// the office suite and the mail program of this system last.
QStringList fncApplications();

// The section of one program's key.
QString fncAddInSection(const QString &prmApplication, const QString &prmProgId);

// fncRegisterAddIn for every program in order; every program is tried.
// 0, or -1 when any failed (*prmWhy names them).
[[nodiscard]] qint32 fncRegisterAddIns(UserSettingsStore &prmStore, const QString &prmProgId, const QString &prmDescription,
                         qint32 prmLoadBehavior, qint32 prmCommandLineSafe, QString *prmWhy = nullptr);

// Creates the key of one program and fills it, only when it is new: a key
// that exists keeps whatever values it holds. 0, or -1 when the values
// could not be written (*prmWhy says so).
[[nodiscard]] qint32 fncRegisterAddIn(UserSettingsStore &prmStore, const QString &prmApplication, const QString &prmProgId,
                        const QString &prmDescription, qint32 prmLoadBehavior, qint32 prmCommandLineSafe,
                        QString *prmWhy = nullptr);

// fncUnRegisterAddIn for every program in order; 0, or -1 when any failed.
[[nodiscard]] qint32 fncUnRegisterAddIns(UserSettingsStore &prmStore, const QString &prmProgId, QString *prmWhy = nullptr);

// Deletes the key of one program; a key that is not there is no failure.
[[nodiscard]] qint32 fncUnRegisterAddIn(UserSettingsStore &prmStore, const QString &prmApplication, const QString &prmProgId,
                          QString *prmWhy = nullptr);

} // namespace modRegister
