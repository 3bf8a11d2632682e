// The windows carry the whole icon family as their window icon, each size the image
// drawn for it; the About box and the progress dialog still show the 32 x 32 image.
#include <QImage>
#include <QLabel>
#include <QTest>

#include "OrbelainVersion.h"
#include "platform/core/Application.h"
#include "resources/WindowIcon.h"
#include "samplebook/Unit5.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

namespace {

QList<int> familySizes()
{
    QList<int> sizes;
    for (const QString &size : QStringLiteral(ORBELAIN_TEST_ICON_SIZES).split(QLatin1Char(',')))
        sizes.append(size.toInt());
    return sizes;
}

QImage themeImage(int size)
{
    return QImage(QStringLiteral(ORBELAIN_TEST_ICON_DIR "/hicolor/%1x%1/" ORBELAIN_APP_ID ".png")
                      .arg(size))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every size of the family, each as the theme's own file, and nothing else.
void checkFamily(const QIcon &icon, const char *what)
{
    QList<int> available;
    for (const QSize &size : icon.availableSizes()) {
        QCOMPARE(size.width(), size.height());
        available.append(size.width());
    }
    std::sort(available.begin(), available.end());
    QVERIFY2(available == familySizes(), what);
    for (int size : familySizes()) {
        const QImage expected = themeImage(size);
        QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("no theme PNG at %1").arg(size)));
        const QImage drawn =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(drawn == expected,
                 qPrintable(QStringLiteral("%1: the %2 px image is not the theme's")
                                .arg(QLatin1String(what))
                                .arg(size)));
    }
}

} // namespace

class TestWindowIcon : public QObject
{
    Q_OBJECT
private slots:
    void familyHasEverySizeOfTheTheme()
    {
        QVERIFY(familySizes().contains(16) && familySizes().contains(256));
        checkFamily(orbelainWindowIcon(), "the window icon");
    }

    void windowsCarryTheFamily()
    {
        createForms();
        checkFamily(Form1->windowIcon(), "main window");
        checkFamily(Form4->windowIcon(), "About box");
        checkFamily(Form5->windowIcon(), "progress dialog");
        destroyForms();
    }

    void dialogsShowTheSmallImage()
    {
        createForms();
        const QImage small = QImage(QStringLiteral(ORBELAIN_ICON_RESOURCE))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(small.size(), QSize(32, 32));
        for (QLabel *image : {Form4->Image1, Form5->Image1}) {
            const QImage shown =
                image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(shown == small, qPrintable(image->window()->objectName()));
        }
        destroyForms();
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestWindowIcon test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowicon.moc"
