#pragma once

#include <QComboBox>
#include <QStringList>

// Small helpers the pages of the settings window share.
namespace settingsui {

// Replaces a box's entries when they differ and selects the one given;
// the box's signals are blocked by the caller.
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
