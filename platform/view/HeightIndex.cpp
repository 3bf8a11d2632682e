#include "platform/view/HeightIndex.h"

namespace {

int lowBit(int j)
{
    return j & -j;
}

} // namespace

void HeightIndex::clear()
{
    m_heights.clear();
    m_tree.clear();
}

void HeightIndex::truncate(int n)
{
    // Each remaining node sums only heights before it, so cutting the tail keeps the
    // tree valid.
    if (n < size()) {
        m_heights.resize(size_t(n));
        m_tree.resize(size_t(n));
    }
}

void HeightIndex::append(qint64 height)
{
    const int j = size() + 1;
    m_heights.push_back(height);
    m_tree.push_back(height + prefix(j - 1) - prefix(j - lowBit(j)));
}

void HeightIndex::set(int index, qint64 height)
{
    const qint64 delta = height - m_heights[size_t(index)];
    if (delta == 0)
        return;
    m_heights[size_t(index)] = height;
    for (int j = index + 1; j <= size(); j += lowBit(j))
        m_tree[size_t(j - 1)] += delta;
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
