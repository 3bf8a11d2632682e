#include "platform/core/ListBox.h"

#include "platform/core/NameOrder.h"

TListBox::TListBox(QWidget *parent) : QListWidget(parent) {}

int TListBox::addSorted(const QString &text)
{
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
