#include "NativeMessaging.h"

#include <QFileDevice>
#include <QIODevice>
#include <QJsonDocument>

#include <cstring>

namespace {

// Reads exactly prmCount bytes; fewer only where the stream ends. A pipe
// gives what has arrived, so the read is repeated until all is there.
qint64 readFully(QIODevice &in, char *data, qint64 count)
{
    qint64 got = 0;
    while (got < count) {
        qint64 step = in.read(data + got, count - got);
        if (step == 0 && in.waitForReadyRead(-1))
            step = in.read(data + got, count - got);
        if (step <= 0)
            break;
        got += step;
    }
    return got;
}

} // namespace

namespace NativeMessaging {

Read fncRead(QIODevice &prmIn, QByteArray &prmMessage, quint32 prmMost)
{
    prmMessage.clear();
    char header[sizeof(quint32)];
    const qint64 headerBytes = readFully(prmIn, header, sizeof header);
    if (headerBytes == 0)
        return Read::End;
    if (headerBytes != qint64(sizeof header))
        return Read::Broken;
    quint32 length = 0;
    std::memcpy(&length, header, sizeof length);
    if (length > prmMost)
        return Read::TooLong;
    prmMessage.resize(qsizetype(length));
    if (readFully(prmIn, prmMessage.data(), length) != qint64(length)) {
        prmMessage.clear();
        return Read::Broken;
    }
    return Read::Message;
}

bool fncWrite(QIODevice &prmOut, const QJsonObject &prmMessage)
{
    const QByteArray body = QJsonDocument(prmMessage).toJson(QJsonDocument::Compact);
    const quint32 length = quint32(body.size());
    char header[sizeof length];
    std::memcpy(header, &length, sizeof length);
    if (prmOut.write(header, sizeof header) != qint64(sizeof header) || prmOut.write(body) != body.size())
        return false;
    // The mail program waits for the answer with the host's input still
    // open: nothing of it may stay in a buffer.
    if (auto *file = qobject_cast<QFileDevice *>(&prmOut))
        return file->flush();
    return true;
}

} // namespace NativeMessaging
