#include "platform/view/HeightIndex.h"

namespace {

int lowBit(int j)
{
    return j & -j;
}

} // namespace

void HeightIndex::clear()
{
    m_blocks.clear();
    m_tree.clear();
}

void HeightIndex::clearLaidOut()
{
    for (Block &block : m_blocks)
        block.laidOut = false;
}

void HeightIndex::truncate(int n)
{
    // Each remaining node sums only heights before it, so cutting the tail keeps the
    // tree valid.
    if (n < size()) {
        m_blocks.resize(size_t(n));
        m_tree.resize(size_t(n));
        // A book deleted leaves a few blocks of tens of thousands: their room goes with them.
        if (m_blocks.capacity() > 4 * (m_blocks.size() + 64)) {
            m_blocks.shrink_to_fit();
            m_tree.shrink_to_fit();
        }
    }
}

void HeightIndex::append(qint64 height)
{
    appendBlock(Block{height, false});
}

void HeightIndex::appendBlock(Block block)
{
    const int j = size() + 1;
    m_blocks.push_back(block);
    m_tree.push_back(block.height + prefix(j - 1) - prefix(j - lowBit(j)));
}

void HeightIndex::set(int index, qint64 height)
{
    const qint64 delta = height - m_blocks[size_t(index)].height;
    if (delta == 0)
        return;
    m_blocks[size_t(index)].height = height;
    for (int j = index + 1; j <= size(); j += lowBit(j))
        m_tree[size_t(j - 1)] += delta;
}

void HeightIndex::replace(int first, int removed, const std::vector<qint64> &heights)
{
    Q_ASSERT(first >= 0 && removed >= 0 && first + removed <= size());
    if (size_t(removed) == heights.size()) {
        // Same count: the blocks after them keep their places, so the tree is updated in
        // place.
        for (int i = 0; i < removed; ++i) {
            set(first + i, heights[size_t(i)]);
            setLaidOut(first + i, false);
        }
        return;
    }
    const std::vector<Block> tail(m_blocks.begin() + first + removed, m_blocks.end());
    truncate(first);
    for (qint64 height : heights)
        append(height);
    for (const Block &block : tail)
        appendBlock(block);
}

qint64 HeightIndex::prefix(int index) const
{
    qint64 sum = 0;
    for (int j = index; j > 0; j -= lowBit(j))
        sum += m_tree[size_t(j - 1)];
    return sum;
}

int HeightIndex::find(qint64 y) const
{
    if (y < 0)
        return 0;
    const int n = size();
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    int pos = 0;
    qint64 rest = y;
    for (; step > 0; step /= 2) {
        const int next = pos + step;
        if (next <= n && m_tree[size_t(next - 1)] <= rest) {
            pos = next;
            rest -= m_tree[size_t(next - 1)];
        }
    }
    return pos;
}
