#include "settings/FixedHeightItemDelegate.h"

FixedHeightItemDelegate::FixedHeightItemDelegate(int height, QObject *parent)
    : QStyledItemDelegate(parent), m_height(height)
{}

QSize FixedHeightItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(m_height);
    return size;
}
