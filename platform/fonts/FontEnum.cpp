#include "platform/fonts/FontEnum.h"

#include "platform/fonts/FontIndex.h"

struct DeviceContext
{
    FontIndex *fonts = nullptr;
};

HDC GetDC(HWND)
{
    FontIndex &fonts = FontIndex::instance();
    fonts.refreshIfChanged();
    return new DeviceContext{&fonts};
}

int ReleaseDC(HWND, HDC dc)
{
    if (!dc)
        return 0;
    delete dc;
    return 1;
}

int EnumFontFamiliesA(HDC dc, const char *familyName, FONTENUMPROC proc, std::intptr_t userValue)
{
    if (!dc || !dc->fonts || !proc)
        return 0;
    const std::vector<EnumEntry> entries =
        familyName ? dc->fonts->family(QByteArray(familyName)) : dc->fonts->families();
    const NEWTEXTMETRIC metric;
    int result = 1;
    for (const EnumEntry &entry : entries) {
        result = proc(&entry.elf, &metric, entry.fontType, userValue);
        if (result == 0)
            break;
    }
    return result;
}
