#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringList>

// Small makers the settings window's pages share: controls named as the
// translation pass and the tests find them.
namespace settingsui {

// The property that keeps a menu entry's Dutch caption.
inline const char *const kDutch = "archivonDutchCaption";

inline QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    auto *made = new QLabel(QString::fromUtf8(caption), parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

inline QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *made = new QPushButton(QString::fromUtf8(caption), parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setAutoDefault(false);
    return made;
}

inline QListWidget *list(QWidget *parent, const char *name)
{
    auto *made = new QListWidget(parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setContextMenuPolicy(Qt::PreventContextMenu);
    return made;
}

inline QAction *action(QMenu *menu, const char *name, const char *caption)
{
    QAction *made = menu->addAction(QString::fromUtf8(caption));
    made->setObjectName(QString::fromLatin1(name));
    made->setProperty(kDutch, made->text());
    return made;
}

inline QMenu *menu(QWidget *parent, const char *name, const char *caption)
{
    auto *made = new QMenu(QString::fromUtf8(caption), parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setProperty(kDutch, made->title());
    return made;
}

// Replaces a list's lines when they differ; lines that stay as they are
// keep their selection. Its signals are blocked by the caller.
inline void replaceLines(QListWidget *list, const QStringList &lines)
{
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    if (shown != lines) {
        list->clear();
        list->addItems(lines);
    }
}

// The same, then the selection as given.
inline void showLines(QListWidget *list, const QStringList &lines, int selected)
{
    replaceLines(list, lines);
    list->setCurrentRow(selected);
    if (selected < 0)
        list->clearSelection();
}

// The rows of a list that are selected, top to bottom.
inline QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            rows << row;
    }
    return rows;
}

inline void showEntries(QComboBox *box, const QStringList &entries, int selected)
{
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != entries) {
        box->clear();
        box->addItems(entries);
    }
    box->setCurrentIndex(selected);
}

} // namespace settingsui
