#pragma once

#include <QListWidget>
#include <QString>

// A sorted list box: every added item goes to its sorted place, duplicates included.
// The order is lessName()'s, that of the font lists too.
class TListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent = nullptr);

    int addSorted(const QString &text); // returns the row
    QString itemText(int row) const;
    QStringList itemTexts() const;
};
