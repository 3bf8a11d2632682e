#include "platform/help/HelpPopup.h"

#include <QEvent>
#include <QGuiApplication>
#include <QtMath>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "platform/help/HelpBrowser.h"

namespace {
constexpr int popupWidth = 340;
constexpr QPoint besidePointer(12, 16);
// Room around the text, on both sides together.
constexpr int popupMargins = 8;
} // namespace

HelpPopup::HelpPopup(const HelpFile &file, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_browser(new HelpBrowser(file, this))
{
    setObjectName(QStringLiteral("HelpPopup"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    m_browser->setFrameStyle(QFrame::NoFrame);
    m_browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_browser->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_browser->setFocusPolicy(Qt::NoFocus);
    m_browser->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_browser);
}

void HelpPopup::showTopic(const QUrl &url, const QPoint &pointer)
{
    m_browser->setSource(url);
    // Measured on a copy: the browser lays its own document out to its viewport's width,
    // which is not yet the pop-up's before the first showing.
    const std::unique_ptr<QTextDocument> measure(m_browser->document()->clone());
    measure->setTextWidth(popupWidth);
    const int height = qCeil(measure->size().height());
    QRect area(pointer + besidePointer, QSize(popupWidth + popupMargins, height + popupMargins));
    if (const QScreen *screen = QGuiApplication::screenAt(pointer)) {
        const QRect available = screen->availableGeometry();
        area.setHeight(std::min(area.height(), available.height()));
        if (area.right() > available.right())
            area.moveRight(available.right());
        if (area.bottom() > available.bottom())
            area.moveBottom(pointer.y() - besidePointer.y());
        if (area.top() < available.top())
            area.moveTop(available.top());
        if (area.left() < available.left())
            area.moveLeft(available.left());
    }
    setGeometry(area);
    show();
    raise();
}

QUrl HelpPopup::topic() const
{
    return m_browser->source();
}

QString HelpPopup::text() const
{
    return m_browser->toPlainText();
}

bool HelpPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_browser->viewport() && event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void HelpPopup::keyPressEvent(QKeyEvent *)
{
    close();
}

void HelpPopup::mousePressEvent(QMouseEvent *)
{
    // A click outside closes a pop-up by itself; one inside closes it here.
    close();
}
