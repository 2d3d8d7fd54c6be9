#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes a file for a test; false when it could not be written.
inline bool writeTestFile(const QString &path, const QByteArray &data = QByteArrayLiteral("x"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
