// Every fixed text of the five windows is whole in each of the Japanese faces that stand
// in for the design faces: nothing of it is cut off by its control, every line of a
// multi-line one included, and the controls stay where their layouts put them.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include "run/RunDriver.h"
#include "platform/core/Application.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"
#include "ui_Unit1.h"
#include "ui_Unit2.h"
#include "ui_Unit3.h"
#include "ui_Unit4.h"
#include "ui_Unit5.h"

namespace {

const QString proportionalDesign = QStringLiteral("ＭＳ Ｐゴシック");
const QString fixedDesign = QStringLiteral("ＭＳ ゴシック");

bool hasText(const QWidget *w)
{
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return memo->isReadOnly() && !memo->toPlainText().isEmpty();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty();
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->isReadOnly() && !edit->text().isEmpty();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return !button->text().isEmpty();
    return false;
}

QString textOf(const QWidget *w)
{
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    return static_cast<const QAbstractButton *>(w)->text();
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlainText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else
        static_cast<QAbstractButton *>(w)->setText(text);
}

Qt::Alignment alignmentOf(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->alignment();
    if (qobject_cast<const QPushButton *>(w))
        return Qt::AlignCenter;
    if (qobject_cast<const QPlainTextEdit *>(w))
        return Qt::AlignLeft | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QImage render(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The pixels the text paints where the control is given room on every side the text
// can move to without moving, outside the control's real rectangle: what its real size
// cuts off. Empty when the text is whole.
QString cutOffInk(QWidget *w)
{
    const int room = 40;
    const Qt::Alignment align = alignmentOf(w);
    const QRect real = w->geometry();
    // Grow away from the edge the text is anchored to; around a centred text, both ways.
    QMargins grow(0, 0, 0, 0);
    if (align & Qt::AlignHCenter)
        grow.setLeft(room), grow.setRight(room);
    else if (align & Qt::AlignRight)
        grow.setLeft(2 * room);
    else
        grow.setRight(2 * room);
    if (align & Qt::AlignVCenter)
        grow.setTop(room), grow.setBottom(room);
    else if (align & Qt::AlignBottom)
        grow.setTop(2 * room);
    else
        grow.setBottom(2 * room);

    const QString text = textOf(w);
    w->setGeometry(real.marginsAdded(grow));
    const QImage withText = render(w);
    setTextOf(w, QString());
    const QImage without = render(w);
    setTextOf(w, text);
    w->setGeometry(real);

    const QRect inside = QRect(QPoint(grow.left(), grow.top()), real.size());
    int cut = 0;
    QRect where;
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x) {
            if (inside.contains(x, y) || withText.pixel(x, y) == without.pixel(x, y))
                continue;
            ++cut;
            where |= QRect(x - grow.left(), y - grow.top(), 1, 1);
        }
    }
    if (cut == 0)
        return QString();
    return QStringLiteral("%1 \"%2\" in %3x%4 (font %5): %6 pixels cut off at (%7,%8 %9x%10)")
        .arg(w->objectName(), text)
        .arg(real.width())
        .arg(real.height())
        .arg(w->font().family())
        .arg(cut)
        .arg(where.x())
        .arg(where.y())
        .arg(where.width())
        .arg(where.height());
}

// The controls as the layout places them, before anything is fitted.
template <typename Ui, typename Base> QHash<QString, QRect> designOf()
{
    Base bare;
    Ui ui;
    ui.setupUi(&bare);
    QHash<QString, QRect> design;
    for (const QWidget *w : bare.template findChildren<QWidget *>())
        design.insert(w->objectName(), w->geometry());
    return design;
}

struct Window
{
    QWidget *widget;
    QHash<QString, QRect> design;
};

QList<Window> windows()
{
    return {{Form1, designOf<Ui::TForm1, QMainWindow>()},
            {Form2, designOf<Ui::TForm2, QDialog>()},
            {Form3, designOf<Ui::TForm3, QDialog>()},
            {Form4, designOf<Ui::TForm4, QDialog>()},
            {Form5, designOf<Ui::TForm5, QDialog>()}};
}

} // namespace

class TestWindowTexts : public QObject
{
    Q_OBJECT

private:
    QStringList faults;

    // Every text control of the window, on whichever page it stands.
    void checkWindow(const Window &window)
    {
        window.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.widget));
        for (QWidget *w : window.widget->findChildren<QWidget *>()) {
            if (!hasText(w) || w->isHidden() || w->objectName().isEmpty() ||
                !window.design.contains(w->objectName()))
                continue;
            if (auto *tabs = qobject_cast<QTabWidget *>(
                    w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
                tabs && tabs->indexOf(w->parentWidget()) >= 0)
                tabs->setCurrentWidget(w->parentWidget());
            checkControl(w, window.design.value(w->objectName()));
        }
        window.widget->hide();
    }

    void checkControl(QWidget *w, const QRect &design)
    {
        const QString name = w->objectName();
        if (w->pos() != design.topLeft())
            faults << QStringLiteral("%1 moved from (%2,%3) to (%4,%5)")
                          .arg(name)
                          .arg(design.x())
                          .arg(design.y())
                          .arg(w->x())
                          .arg(w->y());
        if (w->width() < design.width() || w->height() < design.height())
            faults << QStringLiteral("%1 smaller than laid out").arg(name);
        if (!w->parentWidget()->rect().contains(w->geometry()))
            faults << QStringLiteral("%1 reaches out of its parent").arg(name);
        // Grown onto a neighbour it stood clear of.
        for (QWidget *other :
             w->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == w || other->isHidden() || other->objectName().isEmpty())
                continue;
            if (!design.intersects(other->geometry()) &&
                w->geometry().intersects(other->geometry()))
                faults << QStringLiteral("%1 grew onto %2").arg(name, other->objectName());
        }
        const QString cut = cutOffInk(w);
        if (!cut.isEmpty())
            faults << cut;
    }

private slots:
    void textsAreWholeInEveryStandIn_data()
    {
        QTest::addColumn<QString>("proportional");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("IPA") << "IPAPGothic"
                             << "IPAGothic";
        QTest::newRow("VL") << "VL PGothic"
                            << "VL Gothic";
        QTest::newRow("Noto") << "Noto Sans CJK JP"
                              << "Noto Sans Mono CJK JP";
    }
    void textsAreWholeInEveryStandIn()
    {
        QFETCH(QString, proportional);
        QFETCH(QString, fixed);
        for (const QString &family : {proportional, fixed}) {
            if (!QFontDatabase::hasFamily(family))
                QSKIP(qPrintable(family + QStringLiteral(" is not installed")));
        }
        QFont::removeSubstitutions(proportionalDesign);
        QFont::removeSubstitutions(fixedDesign);
        QFont::insertSubstitution(proportionalDesign, proportional);
        QFont::insertSubstitution(fixedDesign, fixed);
        createForms();
        QCOMPARE(QFontInfo(Form2->Label2->font()).family().toLower(), proportional.toLower());
        QCOMPARE(QFontInfo(Form1->CheckBox8pt->font()).family().toLower(), fixed.toLower());

        faults.clear();
        Form1->show();
        for (const Window &window : windows())
            checkWindow(window);

        // The run's family count in the count panel, up to the largest sets a machine holds:
        // a cut-off last digit would read as another count.
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QLabel *panel0 = Form1->StatusBar1->panel(TStatusBar::Panel::Count);
        const QRect panelRect = panel0->geometry();
        for (int count : {0, 57, 1002, 10000, 99999}) {
            Form1->StatusBar1->setPanelText(TStatusBar::Panel::Count,
                                            QStringLiteral("対象書体数：%1").arg(count));
            if (panel0->geometry() != panelRect)
                faults << QStringLiteral("the count panel resized for %1").arg(count);
            const QString cut = cutOffInk(panel0);
            if (!cut.isEmpty())
                faults << QStringLiteral("the count panel: ") + cut;
        }
        Form1->StatusBar1->setPanelText(TStatusBar::Panel::Count, QString());
        Form1->hide();

        // The progress dialog's state line in each of its texts.
        Form1->CheckBoxANSI->setChecked(false);
        Form1->CheckBoxSHIFTJIS->setChecked(false);
        Form1->CheckBoxSYMBOL->setChecked(false);
        const QRect labelDesign = designOf<Ui::TForm5, QDialog>().value(QStringLiteral("Label1"));
        QStringList seen;
        const RunDriver::Outcome outcome = RunDriver::run(
            [&](int) {
                seen << Form5->Label1->text();
                checkControl(Form5->Label1, labelDesign);
                Form5->Button1Click(); // the state line turns to Cancel
                seen << Form5->Label1->text();
                checkControl(Form5->Label1, labelDesign);
            },
            1,
            [&] {
                seen << Form5->Label1->text();
                checkControl(Form5->Label1, labelDesign);
            });
        QVERIFY(outcome.closed);
        QCOMPARE(seen, (QStringList{QStringLiteral("Orbelain ： Writing..."),
                                    QStringLiteral("Orbelain ： Cancel"),
                                    QStringLiteral("Orbelain ： 終了")}));
        destroyForms();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestWindowTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowtexts.moc"
