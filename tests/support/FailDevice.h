#pragma once

#include "FileDevices.h"

#include <QFile>
#include <QSet>

// A device over bytes that fails once a number of them has been read or
// written, as a disk or a share that goes away part-way does. It fails the
// same for every user, the administrator too.
class FailDevice final : public QIODevice {
public:
    FailDevice(const QByteArray &data, qint64 failAfter)
        : m_data(data)
        , m_failAfter(failAfter)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (at >= m_failAfter) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 count = qMin(maxSize, qMin(qint64(m_data.size()), m_failAfter) - at);
        if (count <= 0)
            return 0;
        memcpy(data, m_data.constData() + at, size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64 maxSize) override
    {
        if (m_written + maxSize > m_failAfter) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_written += maxSize;
        return maxSize;
    }

private:
    QByteArray m_data;
    qint64 m_failAfter;
    qint64 m_written = 0;
};

// The disk's files, except those named: their reads fail after failAfter
// bytes (their bytes are those on the disk), or they do not open at all.
class FailingFiles final : public FileDevices {
public:
    QSet<QString> failingReads;
    QSet<QString> refusedOpens;
    qint64 failAfter = 0;

    std::unique_ptr<QIODevice> open(const QString &prmPath, QIODevice::OpenMode prmMode, QString *prmError,
                                    bool *prmNoRight = nullptr) override
    {
        if (prmNoRight)
            *prmNoRight = false;
        if (refusedOpens.contains(prmPath)) {
            if (prmError)
                *prmError = QStringLiteral("Permission denied");
            if (prmNoRight)
                *prmNoRight = true;
            return nullptr;
        }
        if (!failingReads.contains(prmPath))
            return FileDevices::system().open(prmPath, prmMode, prmError, prmNoRight);
        QFile file(prmPath);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        auto device = std::make_unique<FailDevice>(bytes, failAfter);
        device->open(prmMode);
        return device;
    }
};
