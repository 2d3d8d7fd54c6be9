/*
 * Stands in for the search window and keeps a log of how it is prepared, without drawing or
 * searching. Apart from the context, what is set or asked for is appended to one list in call
 * order, so a test can compare the sequence as well as the values. Values that tests read back are
 * also kept in plain members.
 */
#pragma once

#include "SharedWindows.h"

#include <QStringList>

// A search window that records how it was prepared.
class FakeSearchWindow final : public SearchWindow {
public:
    QStringList calls;
    QString dossierType;
    QString searchString;
    QList<clsField> fields;
    bool allowNew = false;
    bool allowCopyToLocal = false;
    bool shown = false;

    void setContext(const AppContext &) override { }
    void setGlbRegAppl(const QString &value) override { calls << QStringLiteral("glbRegAppl=") + value; }
    void setGlbRegSection(const QString &value) override { calls << QStringLiteral("glbRegSection=") + value; }
    // The log entry carries no value, so the flag itself is read from the member; the fields and
    // AllowNew work the same way.
    void setAllowCopyToLocal(bool value) override
    {
        allowCopyToLocal = value;
        calls << QStringLiteral("AllowCopyToLocal");
    }
    void setIdField(const QString &value) override { calls << QStringLiteral("IdField=") + value; }
    void setDossierType(const QString &value) override
    {
        dossierType = value;
        calls << QStringLiteral("DossierType=") + value;
    }
    void setDossierDescription(const QString &value) override { calls << QStringLiteral("DossierDescription=") + value; }
    void setFields(const QList<clsField> &value) override
    {
        fields = value;
        calls << QStringLiteral("Fields");
    }
    void setAllowNew(bool value) override
    {
        allowNew = value;
        calls << QStringLiteral("AllowNew");
    }
    bool AllowNew() const override { return allowNew; }
    void PaintForm() override { calls << QStringLiteral("PaintForm"); }
    void setSearchString(const QString &value) override
    {
        searchString = value;
        calls << QStringLiteral("SearchString=") + value;
    }
    void showWindow() override
    {
        shown = true;
        calls << QStringLiteral("show");
    }
    // Leaves shown as it was, which lets a test tell a search started out of sight from a window
    // that was shown.
    qint32 fncStartSearch() override
    {
        calls << QStringLiteral("fncStartSearch");
        return 0;
    }
};
