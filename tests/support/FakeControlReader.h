/*
 * Stands in for a reader of window controls: each request is logged with its arguments, then
 * answered at once from the test's table, whatever the budget.
 */
#pragma once

#include "ControlReader.h"

#include <QHash>

// The controls a test gives each top-level window, and what was asked.
class FakeControlReader final : public ControlReader {
public:
    struct Asked {
        WindowSystem::WindowId window = 0;
        qint64 processId = 0;
        QString title;
        int budgetMs = 0;
    };

    QHash<WindowSystem::WindowId, QList<Control>> controlsOf;
    QList<Asked> asked;

    QList<Control> controls(WindowSystem::WindowId window, qint64 processId, const QString &title,
                            int budgetMs) override
    {
        asked.append({window, processId, title, budgetMs});
        // A window missing from the table gives an empty list, not an error.
        return controlsOf.value(window);
    }
};
