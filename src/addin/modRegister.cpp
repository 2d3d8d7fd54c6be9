/*
 * Registers and unregisters the add-in, program by program, as values in the per-user settings
 * store. The two plural functions walk the list from fncApplications, call the single-program
 * function for each name and gather the reasons of those that fail, so one failure does not stop
 * the rest. The single functions build the section name, ask keyExists whether there is anything
 * to do and change the store after that. Both directions can therefore be repeated: registering a
 * key that exists, or removing one that does not, returns 0 and changes nothing.
 */
#include "modRegister.h"

#include "UserSettingsStore.h"

namespace {

const QString kFriendlyName = QStringLiteral("FriendlyName");
const QString kDescription = QStringLiteral("Description");
const QString kLoadBehavior = QStringLiteral("LoadBehavior");
const QString kCommandLineSafe = QStringLiteral("CommandLineSafe");

// Callers may leave out the reason, so a null why is accepted and the text is dropped.
void setRegisterWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// The key exists when any of its values does: the store keeps no empty
// sections.
bool keyExists(const UserSettingsStore &store, const QString &section)
{
    for (const QString &name : {kFriendlyName, kDescription, kLoadBehavior, kCommandLineSafe}) {
        bool found = false;
        // The value itself is ignored: found alone decides, and one hit among the four names is
        // enough.
        store.value(modRegister::kOffice, section, name, &found);
        if (found)
            return true;
    }
    return false;
}

} // namespace

namespace modRegister {

QStringList fncApplications()
{
    return {QStringLiteral("Access"),     QStringLiteral("Excel"), QStringLiteral("FrontPage"),
            QStringLiteral("Outlook"),    QStringLiteral("PowerPoint"), QStringLiteral("Word"),
            QStringLiteral("LibreOffice"), QStringLiteral("Thunderbird")};
}

QString fncAddInSection(const QString &prmApplication, const QString &prmProgId)
{
    // "Excel" with the ProgID "My.AddIn" gives Excel\Addins\My.AddIn, with single backslashes.
    return prmApplication + QStringLiteral("\\Addins\\") + prmProgId;
}

qint32 fncRegisterAddIns(UserSettingsStore &prmStore, const QString &prmProgId, const QString &prmDescription,
                         qint32 prmLoadBehavior, qint32 prmCommandLineSafe, QString *prmWhy)
{
    QStringList failures;
    for (const QString &application : fncApplications()) {
        QString why;
        if (fncRegisterAddIn(prmStore, application, prmProgId, prmDescription, prmLoadBehavior, prmCommandLineSafe,
                             &why)
            != 0)
            failures << why;
    }
    // Without a failure the joined text is empty, so this call clears *prmWhy on success, while
    // the single-program call leaves it untouched then.
    setRegisterWhy(prmWhy, failures.join(QLatin1Char('\n')));
    return failures.isEmpty() ? 0 : -1;
}

qint32 fncRegisterAddIn(UserSettingsStore &prmStore, const QString &prmApplication, const QString &prmProgId,
                        const QString &prmDescription, qint32 prmLoadBehavior, qint32 prmCommandLineSafe,
                        QString *prmWhy)
{
    const QString section = fncAddInSection(prmApplication, prmProgId);
    if (keyExists(prmStore, section))
        return 0;
    // The && chain stops at the first write that fails; the values after it are not tried.
    const bool written = prmStore.setValue(kOffice, section, kFriendlyName, prmProgId)
        && prmStore.setValue(kOffice, section, kDescription, prmDescription)
        && prmStore.setValue(kOffice, section, kLoadBehavior, QString::number(prmLoadBehavior))
        && prmStore.setValue(kOffice, section, kCommandLineSafe, QString::number(prmCommandLineSafe));
    if (written)
        return 0;
    setRegisterWhy(prmWhy, QStringLiteral("The registration for %1 could not be written.").arg(prmApplication));
    return -1;
}

qint32 fncUnRegisterAddIns(UserSettingsStore &prmStore, const QString &prmProgId, QString *prmWhy)
{
    QStringList failures;
    for (const QString &application : fncApplications()) {
        QString why;
        if (fncUnRegisterAddIn(prmStore, application, prmProgId, &why) != 0)
            failures << why;
    }
    setRegisterWhy(prmWhy, failures.join(QLatin1Char('\n')));
    return failures.isEmpty() ? 0 : -1;
}

qint32 fncUnRegisterAddIn(UserSettingsStore &prmStore, const QString &prmApplication, const QString &prmProgId,
                          QString *prmWhy)
{
    const QString section = fncAddInSection(prmApplication, prmProgId);
    if (!keyExists(prmStore, section))
        return 0;
    // A removal that reports success is checked by reading again: values still found count as a
    // failure.
    if (prmStore.removeSection(kOffice, section) && !keyExists(prmStore, section))
        return 0;
    setRegisterWhy(prmWhy, QStringLiteral("The registration for %1 could not be removed.").arg(prmApplication));
    return -1;
}

} // namespace modRegister
