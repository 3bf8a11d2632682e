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

    // Returns the row; -1 between beginUpdate() and endUpdate(), where the row is not
    // yet known.
    int addSorted(const QString &text);
    QString itemText(int row) const;
    QStringList itemTexts() const;

    // Between the two, added items wait and go in at endUpdate(), sorted as one batch:
    // where every item goes into its place at once, a list of thousands costs a shift of
    // the list and a dozen collations an item. The order is the one addSorted() gives
    // item by item. Nested calls count; the outermost endUpdate() inserts.
    void beginUpdate();
    void endUpdate();

private:
    int m_updating = 0;
    QStringList m_pending;
};
