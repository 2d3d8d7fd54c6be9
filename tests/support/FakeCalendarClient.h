#pragma once

#include "CalendarClient.h"

#include <QFile>
#include <QList>

// Records every item handed to it, with the file's bytes as they were at
// that moment, and answers from a script.
class FakeCalendarClient final : public CalendarClient {
public:
    struct Opened {
        QString file;
        QByteArray contents;
    };

    bool available = true;
    int openResult = 0; // 0, or the error number open answers

    bool isAvailable() override { return available; }
    int open(const QString &prmFile, QString *errorText) override
    {
        QFile file(prmFile);
        openedItems.append({prmFile, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        if (openResult != 0 && errorText)
            *errorText = QStringLiteral("the calendar program said no");
        return openResult;
    }

    QList<Opened> openedItems;
};
