#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// Documents cut or copied in a document view while they wait on the
// clipboard for a paste: the database they come from (a paste into a view
// on another database would name other rows), whether they move or are
// copied, the top item of the tree they were taken from, and their tree
// items.
struct DocumentClip {
    enum class Mode { None, Cut, Copy };

    Mode mode = Mode::None;
    QString database;
    qint32 sourceTopItemId = 0;
    QList<qint32> treeItemIds;

    bool isEmpty() const { return mode == Mode::None || treeItemIds.isEmpty(); }

    // The clipboard's form; fromBytes gives an empty clip for anything it
    // cannot read whole, however it came onto the clipboard.
    QByteArray toBytes() const;
    static DocumentClip fromBytes(const QByteArray &prmBytes);
    // The clipboard format the clip travels in.
    static QString mimeType();
};

// A stored document handed to the program for printing, mailing or
// showing: its stored file, its type (the file's extension) and the
// description the user knows it by.
struct DocumentFile {
    QString file;
    QString type;
    QString description;
    qint32 docId = 0;
    bool operator==(const DocumentFile &other) const = default;
};

Q_DECLARE_METATYPE(DocumentFile)
Q_DECLARE_METATYPE(QList<DocumentFile>)
