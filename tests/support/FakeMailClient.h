#pragma once

#include "MailClient.h"

#include <QFile>
#include <QList>

// Records every message handed to it, with the bytes of its attachments as
// they were at that moment, and answers from a script.
class FakeMailClient final : public MailClient {
public:
    struct Composed {
        MailMessage message;
        QList<QByteArray> contents;
    };

    QString name;           // the desktop's mail program
    bool available = true;
    int composeResult = 0;  // 0, or the error number compose answers

    QString programName() override { return name; }
    bool isAvailable() override { return available; }
    int compose(const MailMessage &message, QString *errorText) override
    {
        Composed composed{message, {}};
        for (const QString &path : message.attachments) {
            QFile file(path);
            composed.contents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        composedMessages.append(composed);
        if (composeResult != 0 && errorText)
            *errorText = QStringLiteral("the mail program said no");
        return composeResult;
    }

    QList<Composed> composedMessages;
};
