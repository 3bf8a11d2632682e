#include "ProgramState.h"

#include <QGuiApplication>

#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/help/HelpViewer.h"
#include "platform/help/WinHelp.h"
#include "platform/seams/Seams.h"
#include "shell/Startup.h"

namespace {

QHash<QString, QStringList> currentSubstitutions()
{
    QHash<QString, QStringList> all;
    for (const QString &family : QFont::substitutions())
        all.insert(family, QFont::substitutes(family));
    return all;
}

} // namespace

ProgramState::ProgramState()
    : m_substitutions(currentSubstitutions()), m_font(QGuiApplication::font())
{
    if (TApplication *app = Application()) {
        m_title = app->title();
        m_helpFile = app->helpFile();
    }
}

void ProgramState::reset() const
{
    destroyForms();
    if (TApplication *app = Application()) {
        app->setOnIdle({});
        app->setOnHint({});
        Seams::setMessageBoxHook(*app, {});
        app->setScreenCursor(crDefault);
        app->setTitle(m_title);
        app->setHelpFile(m_helpFile);
    }
    if (HelpViewer *viewer = HelpViewer::instance()) {
        Seams::setHelpHook({});
        viewer->release();
    }
    Seams::setClockHook({});
    for (const QString &family : QFont::substitutions()) {
        if (!m_substitutions.contains(family))
            QFont::removeSubstitutions(family);
    }
    for (auto it = m_substitutions.constBegin(); it != m_substitutions.constEnd(); ++it) {
        QFont::removeSubstitutions(it.key());
        QFont::insertSubstitutions(it.key(), it.value());
    }
    QGuiApplication::setFont(m_font);
}
