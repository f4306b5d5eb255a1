/*
 * Keeps graph windows by number in a vector whose index is the graph number; place 0 is never
 * filled. Windows are created hidden at a place, counted only while visible, and after a close the
 * visible windows above the closed one are packed down and renumbered to match their new places.
 */
#include "GraphRegistry.h"

#include "GraphWindow.h"

namespace aberly {

int GraphRegistry::graphCount() const {
    int n = 0;
    // The loop starts at 1, so place 0 never counts.
    for (size_t i = 1; i < m_places.size(); ++i) {
        if (m_places[i] && m_places[i]->isVisible())
            ++n;
    }
    return n;
}

GraphWindow* GraphRegistry::CreatView(int n, ParameterWindow* main) {
    if (n < 1)
        return nullptr;
    // The vector grows to n + 1 places, so place n becomes addressable.
    if (size_t(n) >= m_places.size())
        m_places.resize(size_t(n) + 1);
    // A hidden window left at the place is scheduled for deletion before the new one replaces it.
    if (m_places[size_t(n)] && !m_places[size_t(n)]->isVisible())
        m_places[size_t(n)]->deleteLater(); // a window whose first drawing failed
    auto* w = new GraphWindow(main, n);
    m_places[size_t(n)] = w;
    return w;
}

GraphWindow* GraphRegistry::at(int n) const {
    if (n < 1 || size_t(n) >= m_places.size())
        return nullptr;
    return m_places[size_t(n)].data();
}

void GraphRegistry::shiftdown_frmnumber(int k) {
    if (k <= 0 || size_t(k) >= m_places.size())
        return;
    size_t to = size_t(k);
    // Example: places 1 to 4 with k = 2 hidden; window 3 moves to place 2, window 4 to place 3,
    // and place 4 is emptied.
    for (size_t from = size_t(k) + 1; from < m_places.size(); ++from) {
        GraphWindow* w = m_places[from].data();
        if (w && w->isVisible()) {
            m_places[to] = w;
            w->graphNumber = int(to);
            ++to;
        }
    }
    // Places from the first unfilled one upward are cleared, so no window is listed twice.
    for (size_t i = to; i < m_places.size(); ++i)
        m_places[i] = nullptr;
}

void GraphRegistry::release(int n) {
    GraphWindow* w = at(n);
    if (w) {
        m_places[size_t(n)] = nullptr;
        w->deleteLater();
    }
}

} // namespace aberly
