#pragma once

#include "WindowSystem.h"

#include <QHash>

// A window list a test sets, topmost first, and where the windows lie;
// and a tree of windows with the pointer over one of them.
class FakeWindowSystem final : public WindowSystem {
public:
    // One window of the tree: the window it lies in (for a top-level
    // window its owner, or 0), the windows in it topmost first, its text,
    // class and process.
    struct Node {
        WindowId parent = 0;
        QList<WindowId> children;
        QString text;
        QString className;
        qint64 processId = 0;
    };

    QList<Window> windows;
    QHash<WindowId, Geometry> geometries;
    QHash<WindowId, Node> tree;
    // Where the pointer is (nothing: it cannot be read) and which window
    // lies under it wherever it is.
    std::optional<QPoint> pointer;
    WindowId underPointer = 0;

    // Adds a window to the tree inside parent (0: a top-level window).
    void add(WindowId id, WindowId parent, const QString &text, const QString &className = QString())
    {
        tree[id] = {parent, {}, text, className, 0};
        if (parent != 0 && tree.contains(parent))
            tree[parent].children.append(id);
    }

    QList<Window> topLevelWindows() override { return windows; }
    std::optional<Geometry> windowGeometry(WindowId id) override
    {
        return geometries.contains(id) ? std::optional(geometries.value(id)) : std::nullopt;
    }
    std::optional<QPoint> pointerPosition() override { return pointer; }
    WindowId windowAt(const QPoint &) override { return underPointer; }
    WindowId parentOf(WindowId id) override { return tree.value(id).parent; }
    QList<WindowId> childrenOf(WindowId id) override { return tree.value(id).children; }
    QString windowText(WindowId id) override { return tree.value(id).text; }
    QString windowClass(WindowId id) override { return tree.value(id).className; }
    qint64 processId(WindowId id) override { return tree.value(id).processId; }
};
