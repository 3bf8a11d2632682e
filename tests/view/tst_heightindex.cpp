// The view's block records on their own: heights, running sums, the block at a height,
// and whether each block is laid out, kept in step through every change of range.
#include <QTest>

#include "platform/view/HeightIndex.h"

#include <algorithm>
#include <vector>

namespace {

struct ModelBlock
{
    qint64 height;
    bool laidOut;
};

// A start of n blocks whose heights differ and of which every third is laid out.
std::vector<ModelBlock> startBlocks(int n)
{
    std::vector<ModelBlock> blocks;
    blocks.reserve(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i)
        blocks.push_back({qint64(10 + (i * 7) % 23), i % 3 == 0});
    return blocks;
}

HeightIndex indexOf(const std::vector<ModelBlock> &blocks)
{
    HeightIndex index;
    for (const ModelBlock &block : blocks)
        index.append(block.height);
    for (int i = 0; i < int(blocks.size()); ++i)
        index.setLaidOut(i, blocks[size_t(i)].laidOut);
    return index;
}

// Compares every record, every prefix and the block found at each block's top and last
// unit against sums taken one by one.
void compareWithModel(const HeightIndex &index, const std::vector<ModelBlock> &model)
{
    QCOMPARE(index.size(), int(model.size()));
    qint64 sum = 0;
    for (int i = 0; i < int(model.size()); ++i) {
        const ModelBlock &block = model[size_t(i)];
        QCOMPARE(index.at(i), block.height);
        QCOMPARE(index.isLaidOut(i), block.laidOut);
        QCOMPARE(index.prefix(i), sum);
        if (block.height > 0) {
            QCOMPARE(index.find(sum), i);
            QCOMPARE(index.find(sum + block.height - 1), i);
        }
        sum += block.height;
    }
    QCOMPARE(index.total(), sum);
    QCOMPARE(index.find(sum), int(model.size()));
    QCOMPARE(index.find(-1), 0);
}

} // namespace

class TestHeightIndex : public QObject
{
    Q_OBJECT

private slots:
    void heightIndex()
    {
        HeightIndex index;
        QCOMPARE(index.find(5), 0);
        const QList<qint64> heights{10, 20, 5, 40, 1, 7, 13};
        for (qint64 h : heights)
            index.append(h);
        qint64 sum = 0;
        for (int i = 0; i < heights.size(); ++i) {
            QCOMPARE(index.prefix(i), sum);
            QCOMPARE(index.find(sum), i);
            QCOMPARE(index.find(sum + heights[i] - 1), i);
            sum += heights[i];
        }
        QCOMPARE(index.total(), sum);
        QCOMPARE(index.find(sum), int(heights.size()));
        QCOMPARE(index.find(-1), 0);
        index.set(3, 4);
        QCOMPARE(index.total(), sum - 36);
        QCOMPARE(index.find(36), 3);
        QCOMPARE(index.find(39), 4);
        index.truncate(4);
        QCOMPARE(index.total(), qint64(39));
        index.append(100);
        QCOMPARE(index.prefix(4), qint64(39));
        QCOMPARE(index.find(138), 4);
    }

    void replace_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<qint64>>("heights");

        QTest::newRow("into an empty index") << 0 << 0 << 0 << QList<qint64>{5, 6, 7};
        QTest::newRow("nothing for nothing") << 9 << 4 << 0 << QList<qint64>{};
        QTest::newRow("all removed") << 9 << 0 << 9 << QList<qint64>{};
        QTest::newRow("all for one") << 9 << 0 << 9 << QList<qint64>{50};
        QTest::newRow("insert at the start") << 9 << 0 << 0 << QList<qint64>{3, 4};
        QTest::newRow("insert in the middle") << 9 << 5 << 0 << QList<qint64>{3, 4, 8};
        QTest::newRow("insert at the end") << 9 << 9 << 0 << QList<qint64>{3};
        QTest::newRow("remove the first") << 9 << 0 << 1 << QList<qint64>{};
        QTest::newRow("remove in the middle") << 9 << 3 << 4 << QList<qint64>{};
        QTest::newRow("remove the last") << 9 << 8 << 1 << QList<qint64>{};
        QTest::newRow("one for one") << 9 << 4 << 1 << QList<qint64>{99};
        QTest::newRow("same count, same heights") << 9 << 2 << 3 << QList<qint64>{24, 31, 15};
        QTest::newRow("same count across a node") << 16 << 6 << 4 << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("more than removed") << 9 << 2 << 2 << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("fewer than removed") << 9 << 1 << 6 << QList<qint64>{1, 2};
        QTest::newRow("zero heights") << 9 << 3 << 1 << QList<qint64>{0, 0, 12};
        QTest::newRow("grow past a power of two")
            << 15 << 7 << 1 << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("shrink to a power of two") << 17 << 16 << 1 << QList<qint64>{};
    }
    void replace()
    {
        QFETCH(int, count);
        QFETCH(int, first);
        QFETCH(int, removed);
        QFETCH(QList<qint64>, heights);

        std::vector<ModelBlock> model = startBlocks(count);
        HeightIndex index = indexOf(model);
        index.replace(first, removed, std::vector<qint64>(heights.begin(), heights.end()));

        std::vector<ModelBlock> inserted;
        for (qint64 h : heights)
            inserted.push_back({h, false});
        model.erase(model.begin() + first, model.begin() + first + removed);
        model.insert(model.begin() + first, inserted.begin(), inserted.end());
        compareWithModel(index, model);
        if (QTest::currentTestFailed())
            return;

        // The running sums must stay right for later changes too, not only for reading.
        for (int i = 0; i < int(model.size()); i += 2) {
            model[size_t(i)].height += 3;
            index.set(i, model[size_t(i)].height);
        }
        index.append(17);
        model.push_back({17, false});
        compareWithModel(index, model);
    }

    void clearLaidOutKeepsHeights()
    {
        std::vector<ModelBlock> model = startBlocks(11);
        HeightIndex index = indexOf(model);
        index.clearLaidOut();
        for (ModelBlock &block : model)
            block.laidOut = false;
        compareWithModel(index, model);
    }

    void setKeepsLaidOut()
    {
        std::vector<ModelBlock> model = startBlocks(6);
        HeightIndex index = indexOf(model);
        index.set(3, 1);
        model[3].height = 1;
        compareWithModel(index, model);
        index.truncate(2);
        model.resize(2);
        compareWithModel(index, model);
    }
};

QTEST_APPLESS_MAIN(TestHeightIndex)
#include "tst_heightindex.moc"
