#include "ctrlDossierForm.h"

#include <QPointer>

#include <limits>

namespace {

// A dossier key handed up as text: the number its leading digits make; 0
// when there are none, or more than a dossier id can hold.
qint32 keyNumber(const QString &key)
{
    qint64 number = 0;
    for (const QChar c : key.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        number = number * 10 + (c.unicode() - '0');
        if (number > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(number);
}

} // namespace

ctrlDossierForm::ctrlDossierForm(WindowFactory factory, QObject *parent)
    : QObject(parent)
    , lclFactory(std::move(factory))
{
}

ctrlDossierForm::~ctrlDossierForm()
{
    if (!lclWindow)
        return;
    // Removed while a window is still open: close it without reporting
    // back to a host that is letting go of this control.
    DossierWindow *window = lclWindow;
    window->setEvents(nullptr);
    window->Unload();
    window->setContext({.translate = lclContext.translate});
    letGo();
}

void ctrlDossierForm::letGo()
{
    if (!lclWindow)
        return;
    DossierWindow *window = lclWindow;
    lclWindow = nullptr;
    window->setEvents(nullptr);
    window->Release();
}

QString ctrlDossierForm::Description() const
{
    return lclWindow ? lclWindow->Description() : QString();
}

void ctrlDossierForm::glbDossierForm_OpenDossier(qint32 DossierId, const QString &DossierType)
{
    Q_EMIT EvOpenDossier(lclLongId, DossierId, DossierType);
}

void ctrlDossierForm::glbDossierForm_EvOpenDossier(const QString &prmKey, const QString &prmType)
{
    // A key that names no dossier would open a new, empty one.
    const qint32 id = keyNumber(prmKey);
    if (id <= 0)
        return;
    Q_EMIT EvOpenDossier(id, id, prmType);
}

void ctrlDossierForm::glbDossierForm_fncGotFocus(qint32 DossierId, const QString &DossierType,
                                                 const QString &)
{
    Q_EMIT EvfncGotFocus(lclLongId, DossierId, DossierType, Description());
}

void ctrlDossierForm::glbDossierForm_MarkDossierForCopy(qint32 DossierId, const QString &DossierType,
                                                        const QString &)
{
    Q_EMIT EvMarkDossierForCopy(lclLongId, DossierId, DossierType, Description());
}

void ctrlDossierForm::glbDossierForm_Unload()
{
    if (lclWindow) {
        lclWindow->setContext({.translate = lclContext.translate});
    }
    letGo();
    // Last: the host may remove this control on it.
    Q_EMIT EvUnload(lclLongId);
}

qint32 ctrlDossierForm::SetFocus()
{
    if (lclWindow) {
        lclWindow->fncRestoreWhenMinimized();
        lclWindow->SetFocus();
    }
    return 0;
}

qint32 ctrlDossierForm::OpenDossier(const QString &prmTabToOpen)
{
    // One window at a time: one still held is closed first.
    if (lclWindow && Hide() != 0)
        return -1;
    lclWindow = lclFactory ? lclFactory() : nullptr;
    if (!lclWindow)
        return -1;
    lclWindow->setEvents(this);
    lclWindow->setContext(lclContext);
    lclWindow->setDossierId(lclLongId);
    lclWindow->setDossierType(lclDossierType);
    lclWindow->setAllowCopyToLocal(lclAllowCopyToLocal);
    lclWindow->setWorkLocal(lclWorkLocal);
    lclWindow->setDossierStatus(lclDossierStatus);
    lclWindow->setExternalDossierId(lclExternalDossierId);
    lclWindow->setExServerActive(lclExServerActive);
    lclWindow->OpenDossier(prmTabToOpen);
    if (lclLongId == 0 && lclWindow)
        lclLongId = lclWindow->DossierId();
    return 0;
}

qint32 ctrlDossierForm::Show()
{
    if (lclWindow)
        lclWindow->Show();
    return 0;
}

qint32 ctrlDossierForm::Hide()
{
    if (!lclWindow)
        return 0;
    DossierWindow *window = lclWindow;
    QPointer<ctrlDossierForm> self(this);
    if (!window->Unload())
        return -1;
    // The host may have removed this control while the closing was
    // relayed; the closing then simply completes.
    if (self && lclWindow == window)
        letGo();
    return 0;
}

qint32 ctrlDossierForm::fncStoreDocuments(const QStringList &Data, const QString &IntoDescription,
                                          bool prmRenameDocs, QStringList *prmNotStored)
{
    if (!lclWindow) {
        if (prmNotStored)
            *prmNotStored = Data;
        return -1;
    }
    return lclWindow->fncAddFiles(Data, IntoDescription, prmRenameDocs, prmNotStored);
}

qint32 ctrlDossierForm::CopyTolocal(const QString &prmDocumentPath)
{
    return lclWindow ? lclWindow->CopyTolocal(prmDocumentPath) : -1;
}
