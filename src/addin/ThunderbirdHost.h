#pragma once

#include "clsConnect.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QIODevice;

// The mail program as the add-in's host. Its extension has the buttons
// ("Archivon" on the main toolbar and in the message list's menu, "Open
// dossier" on a shown mail) and hands what they act on to this native
// host: the raw selected mails, or the shown mail's sender with the
// address-book contacts that carry that address. Here the add-in's own
// actions run over the host interfaces, so that every decision and every
// write is the add-in's, as in any other host.
//
// Messages from the extension:
//   {"action": "store", "mails": [{"subject": "...", "raw": "<base64>"}, ...]}
//   {"action": "open", "sender": "Name <address>",
//    "contacts": [{"id": "...", "properties": {"DisplayName": "...", ...}}, ...]}
// Answer: {"ok": true|false, "messages": ["...", ...]}, the messages being
// what the add-in has to say to the person.
namespace ThunderbirdHost {

// The extension's own id, the only caller the host serves.
inline const QString kExtensionId = QStringLiteral("archivon@archivon.org");
// The native host's name, as the extension calls it and as its manifest is
// named.
inline const QString kHostName = QStringLiteral("org.archivon.addin");
// The host program's name in the add-in's list of programs.
inline const QString kProgramName = QStringLiteral("Thunderbird");

// Answers one message. prmSeams carry the hand-over to the main program
// and the temporary folder (empty: the add-in's own); its prompts are
// replaced by the answer's messages.
QJsonObject fncHandle(const QByteArray &prmMessage, clsConnect::Seams prmSeams = {});

// Serves the mail program: prmArguments are the host's arguments as the
// mail program passes them (the manifest's path, then the caller's id).
// A caller other than the extension gets one refusal; otherwise every
// message is answered until the stream ends. 0, or 1 after a refusal, a
// message too long or a broken stream.
[[nodiscard]] int fncServe(QIODevice &prmIn, QIODevice &prmOut, const QStringList &prmArguments, clsConnect::Seams prmSeams = {});

} // namespace ThunderbirdHost
