#pragma once

#include <thread>

// The desktop's font configuration is read once per process, the first
// time a window measures a text: some ten milliseconds of parsing that the
// start of the program would wait for. Read on a thread of its own while
// the connection to the display is made, it is ready when the first window
// asks. Made before the application object; wait() before the first window.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // Until the configuration is read; at once when it is, or was waited for.
    void wait();

private:
    std::thread m_thread;
};
