#pragma once

#include <QCollator>
#include <QListWidget>
#include <QString>

// A sorted list box: every added item goes to its sorted place, duplicates included.
// The order is the Japanese locale's, case-insensitive, ties broken by code point.
class TListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent = nullptr);

    int addSorted(const QString &text); // returns the row
    QString itemText(int row) const;
    QStringList itemTexts() const;

    // The list's order, also used by the font lists.
    static bool lessText(const QCollator &collator, const QString &a, const QString &b);
    static QCollator makeCollator();

private:
    QCollator m_collator;
};
