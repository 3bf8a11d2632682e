#pragma once

#include <QTextCursor>

// Moving a QTextCursor outside an edit block lays out the block it lands in (to keep
// its x for up and down), which would load that block's face: move inside one.
template <typename F> void quietly(QTextCursor &cursor, F f)
{
    cursor.beginEditBlock();
    f();
    cursor.endEditBlock();
}
