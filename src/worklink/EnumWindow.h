#pragma once

#include <QList>
#include <QString>

#include <memory>

// One record of a window: its class, kind, text and handle, and the
// collection of windows it was listed with. A plain record.
class EnumWindow {
public:
    // The collection is shared, as the object it stands for was. A record
    // is listed in the collection it names, so it only looks at it: were it
    // to hold it, the two would keep each other alive for ever.
    void setColOfWindows(const std::shared_ptr<QList<EnumWindow>> &value) { m_colOfWindows = value; }
    std::shared_ptr<QList<EnumWindow>> ColOfWindows() const { return m_colOfWindows.lock(); }
    void setwindowClass(const QString &value) { m_windowClass = value; }
    QString windowClass() const { return m_windowClass; }
    void setWindowType(const QString &value) { m_windowType = value; }
    QString WindowType() const { return m_windowType; }
    void setWindowText(const QString &value) { m_windowText = value; }
    QString WindowText() const { return m_windowText; }
    void setWindowHndl(qint32 value) { m_windowHndl = value; }
    qint32 WindowHndl() const { return m_windowHndl; }

private:
    std::weak_ptr<QList<EnumWindow>> m_colOfWindows;
    QString m_windowClass;
    QString m_windowType;
    QString m_windowText;
    qint32 m_windowHndl = 0;
};
