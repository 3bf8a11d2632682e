// The windows show the icon from the resource and read the version header;
// both must reach a program that links the resources library.
#include <QtTest>
#include <QImage>

#include "OrbelainVersion.h"

class TestIconResource : public QObject
{
    Q_OBJECT
private slots:
    void iconIs32x32With16Colours()
    {
        QImage icon(QStringLiteral(ORBELAIN_ICON_RESOURCE));
        QVERIFY2(!icon.isNull(), "the icon is missing from the resource");
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.format(), QImage::Format_Indexed8);
        QVERIFY(icon.colorCount() <= 16);
        // Transparent around, opaque in the middle: an icon, not a square.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(16, 16)), 255);
    }

    void resourcePathIsTheOneTheWindowsUse()
    {
        QCOMPARE(QStringLiteral(ORBELAIN_ICON_RESOURCE),
                 QStringLiteral(":/orbelain/orbelain32.png"));
        QVERIFY(QFile::exists(QStringLiteral(":/orbelain/orbelain32.png")));
    }

    void versionRecord()
    {
        QCOMPARE(QStringLiteral(ORBELAIN_VERSION), QStringLiteral("1.0.2.4"));
        QCOMPARE(QStringLiteral(ORBELAIN_FILE_VERSION), QStringLiteral("1, 0, 2, 4"));
        QCOMPARE(QString::fromUtf8(ORBELAIN_FILE_DESCRIPTION),
                 QString::fromUtf8("TrueType見本帳作成支援"));
        QCOMPARE(QStringLiteral(ORBELAIN_PRODUCT_NAME), QStringLiteral("Orbelain"));
        QCOMPARE(QStringLiteral(ORBELAIN_INTERNAL_NAME), QStringLiteral("Orbelain"));
        QCOMPARE(QStringLiteral(ORBELAIN_ORIGINAL_FILENAME), QStringLiteral("Orbelain"));
        QCOMPARE(ORBELAIN_PRERELEASE, 1);
        QVERIFY(QStringLiteral(ORBELAIN_HOMEPAGE).startsWith(QStringLiteral("https://")));
        QVERIFY(QStringLiteral(ORBELAIN_COPYRIGHT).startsWith(QStringLiteral("© ")));
    }
};

QTEST_GUILESS_MAIN(TestIconResource)
#include "tst_iconresource.moc"
