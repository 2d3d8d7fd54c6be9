#pragma once

#include "DocumentTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class clsDossierType;
class clsTranslate;

// The rights sub-page of a dossier type: its three lists of users and
// groups (who sees the cabinet, who opens and who creates its dossiers),
// one shown at a time in lstUsers, edited in the loaded type until the type
// is saved. A group is stored in capitals, a user in lower case.
//
// lstUsers is sorted; each line knows the entry of the list it shows, so
// that deleting a line removes exactly that entry: a group and a user of
// the same name are two entries, and of two equal entries one goes.
class TypeRights {
public:
    struct Line {
        QString text;
        // The entry's place in the list (from 0).
        int position = 0;
    };

    void setType(clsDossierType *prmType) { m_type = prmType; }
    void setTranslate(const clsTranslate *prmTranslate) { m_translate = prmTranslate; }
    // Changing a list needs the right to change the type.
    void setAllowUpdate(bool prmAllow) { m_allowUpdate = prmAllow; }
    // Called after every change of a list (the type's save button).
    void setChanged(std::function<void()> prmChanged) { m_changed = std::move(prmChanged); }

    // Shows the list of the tag ("Show", "Open" or "Create", any case) and
    // makes it the one edited; any other tag shows an empty list. 0.
    qint32 fncShowRightsList(const QString &prmTag);
    // Adds the picked users and groups to the list edited; items of other
    // kinds are passed over. Enables the save also when nothing was picked.
    void cmdAdd_Click(const QList<DocumentTreeNode> &prmPicked);
    // Deletes the entries of the selected lines (indexes into lines()).
    void cmdDelete_Click(const QList<int> &prmSelected);
    // Empties the list shown (no type loaded).
    void clear();

    QString glbRightsListTag() const { return m_tag; }
    // The lines of lstUsers, in the order they are shown.
    const QList<Line> &lines() const { return m_lines; }
    QStringList lineTexts() const;
    // The list the tag names, as the type holds it.
    QString listOf(const QString &prmTag) const;

private:
    QString text(const QString &dutch) const;
    void setList(const QString &prmTag, const QString &prmList);
    void sortLines();

    clsDossierType *m_type = nullptr;
    const clsTranslate *m_translate = nullptr;
    bool m_allowUpdate = false;
    std::function<void()> m_changed;
    QString m_tag;
    QList<Line> m_lines;
};
