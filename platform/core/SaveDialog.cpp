#include "platform/core/SaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "platform/core/PropertyNames.h"

#include <algorithm>
#include <memory>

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

// The extension an entry's pattern gives a name typed without one: "*.PDF" gives "pdf";
// none for a pattern of several or of no extension.
QString patternExtension(const QString &filter, int index)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    const int at = 2 * (index - 1) + 1;
    if (at < 0 || at >= parts.size())
        return QString();
    const QString &pattern = parts[at];
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern.count(u'*') > 1 ||
        pattern.contains(QLatin1Char(';')))
        return QString();
    return pattern.mid(2).toLower();
}

// The entry (from 1) of a filter as the dialog names it: whole, or without its pattern
// where the dialog hides the patterns; 0 for none.
int entryOf(const QStringList &filters, const QString &name)
{
    for (int i = 0; i < filters.size(); ++i) {
        if (filters[i] == name || filters[i].startsWith(name + QStringLiteral(" (")))
            return i + 1;
    }
    return 0;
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
    const QStringList filters = qtFilters(m_filter);
    dialog.setNameFilters(filters);
    const int chosen = m_filterIndex >= 1 && m_filterIndex <= filters.size() ? m_filterIndex : 1;
    auto suffixOf = [this](int index) {
        const QString own = patternExtension(m_filter, index);
        return index == 1 || own.isEmpty() ? m_defaultExt : own;
    };
    dialog.selectNameFilter(filters.value(chosen - 1));
    dialog.setDefaultSuffix(suffixOf(chosen));
    // Choosing another entry gives its extension to names typed without one, and to the
    // name in the field when that carries the previous entry's.
    auto current = std::make_shared<int>(chosen);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, suffixOf, current](const QString &filter) {
                         const int index = entryOf(filters, filter);
                         if (index <= 0 || index == *current)
                             return;
                         const QString before = suffixOf(*current);
                         const QString after = suffixOf(index);
                         *current = index;
                         dialog.setDefaultSuffix(after);
                         auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                         if (!edit || before.isEmpty() || after.isEmpty())
                             return;
                         const QString name = edit->text();
                         const QString dotted = QLatin1Char('.') + before;
                         if (!name.endsWith(dotted, Qt::CaseInsensitive))
                             return;
                         const QString typed = name.right(dotted.size());
                         const QString replaced =
                             typed == typed.toUpper() ? after.toUpper() : after;
                         edit->setText(name.left(name.size() - before.size()) + replaced);
                     });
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
    m_filterIndex = std::max(1, entryOf(filters, dialog.selectedNameFilter()));
    return true;
}
