#pragma once

#include "platform/fonts/FontEnum.h"

// A device context of the application object's window, given back when it goes out of
// scope unless released earlier. The application object has no window of its own here,
// so the window is null.
class ScreenDc
{
public:
    ScreenDc() : m_dc(GetDC(nullptr)) {}
    ~ScreenDc() { release(); }
    ScreenDc(const ScreenDc &) = delete;
    ScreenDc &operator=(const ScreenDc &) = delete;

    HDC get() const { return m_dc; }
    void release()
    {
        if (m_dc)
            ReleaseDC(nullptr, m_dc);
        m_dc = nullptr;
    }

private:
    HDC m_dc;
};
