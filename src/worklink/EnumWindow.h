#pragma once

#include <QList>
#include <QString>

#include <memory>

// One record of a window: its class, kind, text and handle, and the
// collection of windows it was listed with. A plain record.
class EnumWindow {
public:
    // The collection is shared, as the object it stands for was.
    void setColOfWindows(std::shared_ptr<QList<EnumWindow>> value) { m_colOfWindows = std::move(value); }
    std::shared_ptr<QList<EnumWindow>> ColOfWindows() const { return m_colOfWindows; }
    void setwindowClass(const QString &value) { m_windowClass = value; }
    QString windowClass() const { return m_windowClass; }
    void setWindowType(const QString &value) { m_windowType = value; }
    QString WindowType() const { return m_windowType; }
    void setWindowText(const QString &value) { m_windowText = value; }
    QString WindowText() const { return m_windowText; }
    void setWindowHndl(qint32 value) { m_windowHndl = value; }
    qint32 WindowHndl() const { return m_windowHndl; }

private:
    std::shared_ptr<QList<EnumWindow>> m_colOfWindows;
    QString m_windowClass;
    QString m_windowType;
    QString m_windowText;
    qint32 m_windowHndl = 0;
};
