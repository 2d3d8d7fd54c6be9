#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

// A shared window made when it is first needed rather than with the object
// that stands for it. The main window holds its shared windows from the
// start-up on, yet a session opens few of them, and neither the start nor
// the first paint of the main window should wait for the others. What the
// owner hands over before then waits under its own key, the last of each
// key only, and reaches the window, in the order of the keys, as it is made.
template <class Form>
class LazyForm {
public:
    using Make = std::function<std::unique_ptr<Form>()>;
    using Step = std::function<void(Form &)>;

    explicit LazyForm(Make make)
        : m_make(std::move(make))
    {
    }

    // The window, made now when it was not yet.
    Form *get() const
    {
        if (!m_form) {
            m_form = m_make();
            std::map<int, Step> waiting = std::exchange(m_waiting, {});
            for (const auto &[key, step] : waiting)
                step(*m_form);
        }
        return m_form.get();
    }
    Form *operator->() const { return get(); }

    // The window when it has been made, else nullptr.
    Form *ifMade() const { return m_form.get(); }

    // Done on the window now when it is there; else kept, in place of what
    // waited under the same key, until it is made.
    void apply(int key, Step step)
    {
        if (m_form)
            step(*m_form);
        else
            m_waiting[key] = std::move(step);
    }

private:
    Make m_make;
    mutable std::unique_ptr<Form> m_form;
    mutable std::map<int, Step> m_waiting;
};
