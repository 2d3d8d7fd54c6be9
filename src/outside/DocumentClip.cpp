/*
 * Turns a clip into the bytes that travel on the clipboard and back again. Writer and reader share
 * one field order, one stream format, one magic number and one version, so a change to the layout
 * has to be made on both sides together.
 */
#include "DocumentClip.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint32 kMagic = 0x41724443; // "ArDC"
constexpr quint16 kVersion = 1;
// More items than a view can hold is no clip of ours.
constexpr qsizetype kMostItems = 100000;

} // namespace

QString DocumentClip::mimeType()
{
    return QStringLiteral("application/x-archivon-documents");
}

QByteArray DocumentClip::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << qint32(mode) << database << sourceTopItemId << qint32(treeItemIds.size());
    for (const qint32 id : treeItemIds)
        out << id;
    return bytes;
}

DocumentClip DocumentClip::fromBytes(const QByteArray &prmBytes)
{
    QDataStream in(prmBytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 mode = 0;
    qint32 count = 0;
    DocumentClip clip;
    in >> magic >> version >> mode >> clip.database >> clip.sourceTopItemId >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || count < 0 || count > kMostItems
        || (mode != qint32(Mode::Cut) && mode != qint32(Mode::Copy)))
        return {};
    // The count comes from the bytes themselves, so the stream is tested after each id: input that
    // claims 5 ids but holds 3 ends at the fourth with an empty clip.
    for (qint32 n = 0; n < count; ++n) {
        qint32 id = 0;
        in >> id;
        if (in.status() != QDataStream::Ok || id <= 0)
            return {};
        clip.treeItemIds << id;
    }
    if (!in.atEnd())
        return {};
    clip.mode = Mode(mode);
    return clip;
}
