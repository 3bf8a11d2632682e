#include "platform/core/NameOrder.h"

#include <QCollator>
#include <QList>
#include <QLocale>

#include <algorithm>

namespace {

const QCollator &collator()
{
    // Configured once, then only read.
    static const QCollator c = [] {
        QCollator japanese(QLocale(QLocale::Japanese, QLocale::Japan));
        japanese.setCaseSensitivity(Qt::CaseInsensitive);
        return japanese;
    }();
    return c;
}

bool lessByCodePoint(const QString &a, const QString &b)
{
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

} // namespace

bool lessName(const QString &a, const QString &b)
{
    const int order = collator().compare(a, b);
    if (order != 0)
        return order < 0;
    return lessByCodePoint(a, b);
}

std::vector<qsizetype> sortedOrder(const QStringList &names)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(names.size()));
    for (const QString &name : names)
        keys.push_back(collator().sortKey(name));
    std::vector<qsizetype> order(size_t(names.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byKey = keys[size_t(a)].compare(keys[size_t(b)]);
        if (byKey != 0)
            return byKey < 0;
        return lessByCodePoint(names[a], names[b]);
    });
    return order;
}
