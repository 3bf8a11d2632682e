#include "platform/core/SaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "platform/core/PropertyNames.h"

TSaveDialog::TSaveDialog(QObject *parent) : QObject(parent) {}

namespace {

// "description|pattern|description|pattern" into Qt's "description (pattern)" entries.
QStringList qtFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return result;
}

} // namespace

bool TSaveDialog::execute(QWidget *parent)
{
    QFileDialog dialog(parent, m_title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The description already names the pattern; do not show it twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Patterns match whatever the case of the name, as users of the format expect.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(qtFilters(m_filter));
    dialog.setDefaultSuffix(m_defaultExt);
    dialog.setProperty(PropertyName::helpContext, m_helpContext);
    if (m_installHelpKeys)
        m_installHelpKeys(&dialog);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (m_hook)
        QTimer::singleShot(0, &dialog, [this, &dialog] { m_hook(&dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    m_fileName = files.first();
    return true;
}
