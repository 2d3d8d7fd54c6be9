/*
 * Answers a request for a window's controls from a table the test fills, and logs the arguments of
 * each request in order. The time budget is logged but has no effect on the answer.
 */
#pragma once

#include "ControlInspector.h"

#include <QHash>

// The controls a test gives each top-level window, and what was asked.
class FakeControlInspector final : public ControlInspector {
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
        // A window the test gave no controls yields an empty list.
        return controlsOf.value(window);
    }
};
