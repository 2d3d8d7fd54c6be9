#pragma once

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// The translation rows the upgrade writes, and the German texts it sets by
// their English text. The texts live in data files compiled into the
// program, not in the code.
struct TranslationRow {
    QString step; // the version whose step inserts the row
    QString key;
    QString nl;
    QString uk;
    QVariant ge;  // a null QVariant stands for NULL
    QVariant fr;
};

namespace TranslationSeed {

// Every seed row, in the order the steps insert them.
const QVector<TranslationRow> &rows();
QVector<TranslationRow> rowsOfStep(const QString &version);
// English text → German text, in the order they are applied.
const QVector<QPair<QString, QString>> &germanPairs();

} // namespace TranslationSeed
