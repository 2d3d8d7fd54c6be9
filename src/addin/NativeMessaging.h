#pragma once

#include <QByteArray>
#include <QJsonObject>

class QIODevice;

// The framing of a mail program's native messaging: every message is JSON
// in UTF-8, preceded by its length in bytes as a 32-bit number in the
// machine's own byte order, on standard input (from the mail program) and
// standard output (to it).
namespace NativeMessaging {

// The most a message to the add-in may hold: two mails of 25 MB, as mail
// servers take them, in base64. A longer one is refused before any of it
// is read, so that a wrong length cannot make the host take all memory.
inline constexpr quint32 kMostBytes = 96u * 1024u * 1024u;

enum class Read {
    Message, // *prmMessage holds the message
    End,     // the mail program closed the stream between two messages
    TooLong, // the length names more than prmMost bytes; nothing was read
    Broken,  // the stream ended inside a length or a message
};

[[nodiscard]] Read fncRead(QIODevice &prmIn, QByteArray &prmMessage, quint32 prmMost = kMostBytes);

// Writes the message with its length, flushed out of any buffer of a file
// device; no when the device refused it.
[[nodiscard]] bool fncWrite(QIODevice &prmOut, const QJsonObject &prmMessage);

} // namespace NativeMessaging
