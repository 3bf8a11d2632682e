#include "platform/fonts/FontIndex.h"

#include "platform/core/Application.h"

FontIndex &FontIndex::instance()
{
    // The application object owns the index; this only finds it again.
    static std::weak_ptr<FontIndex> current;
    if (const std::shared_ptr<FontIndex> index = current.lock())
        return *index;
    auto index = std::make_shared<FontIndex>();
    Application()->keep(index);
    current = index;
    return *index;
}
