#pragma once

#include "DossierHub.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>

// A dossier control that records what the hub asks of it.
class FakeDossierControl final : public DossierControl {
public:
    struct Script {
        qint32 openResult = 0;
        qint32 storeResult = 0;
        // The file names the store does not store (it says so itself).
        QStringList notStored;
        bool closesWhileOpening = false;
        // Hide leaves the window open (the person kept it).
        bool keepsOpen = false;
        QString description = QStringLiteral("Jansen");
        // The window shows a tab of documents (not the cover sheet).
        bool documentTab = true;
        // Called inside the store, as the focus that comes back while the
        // busy window closes.
        std::function<void()> whileStoring;
    };

    Script &script() { return m_script; }

    FakeDossierControl(qint32 index, Script script, QStringList *log)
        : m_index(index)
        , m_script(std::move(script))
        , m_log(log)
    {
    }

    void setEvents(DossierControlEvents *events, qint32) override { m_events = events; }
    void setContext(const AppContext &) override { note(QStringLiteral("Context")); }
    void setExServerActive(bool b) override { note(QStringLiteral("ExServerActive=%1").arg(int(b))); }
    void setLongId(qint32 id) override
    {
        m_longId = id;
        note(QStringLiteral("longId=%1").arg(id));
    }
    qint32 longId() const override { return m_longId; }
    void setDossierType(const QString &t) override { note(QStringLiteral("DossierType=") + t); }
    void setExternalDossierId(qint32 id) override { note(QStringLiteral("ExternalDossierId=%1").arg(id)); }
    void setAllowCopyToLocal(bool b) override { note(QStringLiteral("AllowCopyToLocal=%1").arg(int(b))); }
    void setWorkLocal(bool b) override { note(QStringLiteral("WorkLocal=%1").arg(int(b))); }
    void setDossierStatus(const QString &s) override { note(QStringLiteral("DossierStatus=") + s); }
    qint32 OpenDossier(const QString &tab) override
    {
        note(QStringLiteral("OpenDossier(") + tab + QLatin1Char(')'));
        const qint32 result = m_script.openResult;
        if (m_script.closesWhileOpening && m_events)
            m_events->EvUnload(m_index, m_longId); // this object is gone now
        return result;
    }
    qint32 Show() override
    {
        note(QStringLiteral("Show"));
        return 0;
    }
    qint32 Hide() override
    {
        note(QStringLiteral("Hide"));
        if (m_script.keepsOpen)
            return -1;
        // The hub deletes this object in the unload: nothing of it is read after.
        if (m_events)
            m_events->EvUnload(m_index, m_longId);
        return 0;
    }
    qint32 SetFocus() override
    {
        note(QStringLiteral("SetFocus"));
        return 0;
    }
    qint32 fncStoreDocuments(const QStringList &data, const QString &into, bool rename, QStringList &notStored) override
    {
        note(QStringLiteral("Store(%1|%2|%3)").arg(data.join(QLatin1Char(',')), into).arg(int(rename)));
        if (m_script.whileStoring)
            m_script.whileStoring();
        if (!m_script.documentTab) {
            notStored = data;
            return DossierWindow::kNoDocumentTab;
        }
        for (const QString &file : data) {
            if (m_script.notStored.contains(QFileInfo(file).fileName()))
                notStored << file;
        }
        return m_script.storeResult;
    }
    bool ShowsDocumentTab() const override { return m_script.documentTab; }
    QString Description() const override { return m_script.description; }

private:
    void note(const QString &call) { m_log->append(QStringLiteral("%1:%2").arg(m_index).arg(call)); }

    qint32 m_index;
    Script m_script;
    QStringList *m_log;
    DossierControlEvents *m_events = nullptr;
    qint32 m_longId = 0;
};
