#include "platform/view/BookFormat.h"

#include "platform/fonts/FontIndex.h"

QString BookFormat::defaultFaceName()
{
    return FontIndex::proportionalInterfaceFace();
}
