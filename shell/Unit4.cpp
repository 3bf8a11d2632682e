#include "shell/Unit4.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPalette>
#include <QTextDocument>

#include <cmath>

#include "OrbelainVersion.h"
#include "platform/core/Application.h"
#include "platform/core/Handler.h"
#include "platform/core/ModalWindow.h"
#include "resources/WindowIcon.h"
#include "styles/TextFit.h"
#include "styles/WindowPlacement.h"

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowIcon(orbelainWindowIcon());
    Image1->setPixmap(orbelainImage());
    paintMemoAsPanelText();
    Memo1->setPlainText(
        QStringLiteral("Orbelain v1.02 (Formality release 4)\n%1\n%2")
            .arg(QStringLiteral(ORBELAIN_COPYRIGHT), QStringLiteral(ORBELAIN_HOMEPAGE)));
    keepTextsWhole(this);
    m_memoDesignHeight = Memo1->height();
    fitMemoLines();
    centreByFrame(this, true);
    refuseMinimizing(this);
    connectHandler(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    FormCreate();
}

void TForm4::paintMemoAsPanelText()
{
    // The memo takes the panel's colours, so it reads as text on the panel, in a light
    // theme black on grey and in a dark one light on dark.
    QPalette memoPalette = Memo1->palette();
    const QPalette panel = Panel1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memoPalette.setColor(group, QPalette::Base, panel.color(group, QPalette::Window));
        memoPalette.setColor(group, QPalette::Text, panel.color(group, QPalette::WindowText));
    }
    Memo1->setPalette(memoPalette);
    m_memoPainted = true;
}

void TForm4::fitMemoLines()
{
    // The memo was laid out for its three lines in the design face. A face with taller
    // lines (Noto Sans CJK's are about 17 px at 12 px) gets the room the panel leaves
    // below the memo, and then as much of the memo's inner margin as it still needs, so
    // that every line shows, without a scroll bar.
    constexpr qreal designMargin = 4;
    const int lines = Memo1->document()->blockCount();
    const qreal text = lines * QFontMetricsF(Memo1->font()).height();
    const int room = Panel1->contentsRect().bottom() + 1 - Memo1->y();
    const qreal margin = qBound(0.0, std::floor((room - text) / 2), designMargin);
    Memo1->document()->setDocumentMargin(margin);
    const int need = int(std::ceil(text + 2 * margin));
    Memo1->resize(Memo1->width(), qBound(m_memoDesignHeight, need, qMax(room, m_memoDesignHeight)));
}

void TForm4::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Not before the constructor has painted it first: the layout's controls exist only
    // from then on.
    if (event->type() == QEvent::PaletteChange && m_memoPainted)
        paintMemoAsPanelText();
    if (event->type() == QEvent::FontChange && m_memoDesignHeight > 0)
        fitMemoLines();
}

void TForm4::FormCreate()
{
    setWindowTitle(Application()->title() + QStringLiteral("について"));
}

void TForm4::Button1Click()
{
    accept();
}

void TForm4::FormClose()
{
    Button1->setFocus();
}

void TForm4::done(int result)
{
    runGuarded([this] { FormClose(); });
    QDialog::done(result);
}
