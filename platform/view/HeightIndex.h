#pragma once

#include <QtGlobal>

#include <vector>

// Heights of a sequence of blocks with their running sums (a Fenwick tree), so that the
// top of a block and the block at a given height are found in logarithmic time while
// single heights change as blocks are laid out.
class HeightIndex
{
public:
    int size() const { return int(m_heights.size()); }
    void clear();
    // Keeps the first n heights.
    void truncate(int n);
    void append(qint64 height);
    void set(int index, qint64 height);
    qint64 at(int index) const { return m_heights[size_t(index)]; }
    // The sum of the heights before index.
    qint64 prefix(int index) const;
    qint64 total() const { return prefix(size()); }
    // The index of the block that contains y: the largest index whose prefix is at most
    // y; size() when y is at or below the total, 0 for a negative y.
    int find(qint64 y) const;

private:
    std::vector<qint64> m_heights;
    std::vector<qint64> m_tree; // m_tree[j - 1] sums the heights (j - lowbit(j), j]
};
