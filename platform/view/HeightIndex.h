#pragma once

#include <QtGlobal>

#include <vector>

// One record per block of the view: its height and whether its line is laid out. The
// heights keep their running sums (a Fenwick tree), so that the top of a block and the
// block at a given height are found in logarithmic time while single heights change as
// blocks are laid out.
class HeightIndex
{
public:
    int size() const { return int(m_blocks.size()); }
    void clear();
    // Keeps the first n blocks.
    void truncate(int n);
    // A block at the end, not laid out.
    void append(qint64 height);
    // Sets a block's height; whether it is laid out stays.
    void set(int index, qint64 height);
    // Blocks [first, first + removed) give way to blocks of the given heights, none laid
    // out; the blocks after them keep their heights and whether they are laid out.
    void replace(int first, int removed, const std::vector<qint64> &heights);
    qint64 at(int index) const { return m_blocks[size_t(index)].height; }
    bool isLaidOut(int index) const { return m_blocks[size_t(index)].laidOut; }
    void setLaidOut(int index, bool laidOut) { m_blocks[size_t(index)].laidOut = laidOut; }
    // No block laid out; the heights stay.
    void clearLaidOut();
    // The sum of the heights before index.
    qint64 prefix(int index) const;
    qint64 total() const { return prefix(size()); }
    // The index of the block that contains y: the largest index whose prefix is at most
    // y; size() when y is at or below the total, 0 for a negative y.
    int find(qint64 y) const;

private:
    struct Block
    {
        qint64 height = 0;
        bool laidOut = false;
    };
    void appendBlock(Block block);

    std::vector<Block> m_blocks;
    std::vector<qint64> m_tree; // m_tree[j - 1] sums the heights (j - lowbit(j), j]
};
