/*
 * Queues OK-only boxes and replays them through the real service.
 */
#include "DeferredMessages.h"

#include <utility>

int DeferredMessages::msgBox(const QString &text, int style, const QString &title)
{
    if (prompt::buttonsOf(style) != prompt::OkOnly)
        return m_later.msgBox(text, style, title);
    m_kept.append({text, style, title});
    return prompt::Ok;
}

void DeferredMessages::showNow()
{
    // Emptied before the first box opens: a message arriving meanwhile waits for the next call and
    // cannot disturb this loop.
    const QList<Kept> kept = std::exchange(m_kept, {});
    for (const Kept &one : kept)
        (void)m_later.msgBox(one.text, one.style, one.title); // a message: its only answer is Ok
}
