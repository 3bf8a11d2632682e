#include "platform/core/ListBox.h"

#include "platform/core/NameOrder.h"

TListBox::TListBox(QWidget *parent) : QListWidget(parent) {}

int TListBox::addSorted(const QString &text)
{
    if (m_updating > 0) {
        m_pending.append(text);
        return -1;
    }
    // Binary search for the first item greater than text: equal items keep their order.
    int lo = 0;
    int hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessName(text, item(mid)->text()))
            hi = mid;
        else
            lo = mid + 1;
    }
    insertItem(lo, text);
    return lo;
}

QString TListBox::itemText(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->text() : QString();
}

QStringList TListBox::itemTexts() const
{
    QStringList texts;
    texts.reserve(count());
    for (int i = 0; i < count(); ++i)
        texts << item(i)->text();
    return texts;
}

void TListBox::beginUpdate()
{
    ++m_updating;
}

void TListBox::endUpdate()
{
    if (m_updating == 0 || --m_updating > 0 || m_pending.isEmpty())
        return;
    // The items there first, then the waiting ones, each set in the order it came: a
    // stable sort puts equal names as addSorted() would, the earlier first.
    QStringList all = itemTexts();
    const bool wasEmpty = all.isEmpty();
    all.append(m_pending);
    m_pending.clear();
    QStringList sorted;
    sorted.reserve(all.size());
    for (const qsizetype i : sortedOrder(all))
        sorted.append(all[i]);
    if (!wasEmpty)
        clear();
    addItems(sorted);
}
