#pragma once

#include <QStyledItemDelegate>

// Draws list items at one fixed height whatever their text, as the font lists of the
// environment dialog show their names.
class FixedHeightItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    FixedHeightItemDelegate(int height, QObject *parent);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int itemHeight() const { return m_height; }

private:
    int m_height;
};
