#include "settings/Unit2.h"

#include <QStringListModel>

#include "platform/core/Application.h"
#include "platform/core/Handler.h"
#include "platform/core/SysUtils.h"
#include "platform/fonts/FontIndex.h"
#include "settings/FixedHeightItemDelegate.h"
#include "settings/ListPopupStyle.h"
#include "settings/OptionDialog.h"
#include "styles/CompactTabStyle.h"
#include "styles/GroupBoxStyle.h"
#include "styles/TextFit.h"

TForm2 *Form2 = nullptr;

namespace {

// Rows of the font lists, in pixels.
constexpr int fontItemHeight = 12;
// A heading size below the smallest is replaced on OK.
constexpr int smallestHeadingSize = 8;
const QString replacedHeadingSize = QStringLiteral("9");

void setEnabledAll(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

} // namespace

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setUpOptionDialog(this);
    keepTabStopsOnCheckedRadios(this);
    GroupBoxStyle::installOnGroups(this);
    keepTextsWhole(this);
    CompactTabStyle::install(PageControl1);
    for (InputMethodEdit *edit : {Edit1, Edit2, Edit3})
        edit->setInputMethodAllowed(false);
    // The font lists' rows and popups are set up with their names (fillFontLists()).

    connectHandler(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connectRadioHandler(RadioButton7, this, &TForm2::RadioButton7Click);
    connectRadioHandler(RadioButton8, this, &TForm2::RadioButton8Click);
    connectRadioHandler(RadioButton9, this, &TForm2::RadioButton9Click);
    connectRadioHandler(RadioButton10, this, &TForm2::RadioButton10Click);
    connectRadioHandler(RadioButton11, this, &TForm2::RadioButton11Click);
    connectRadioHandler(RadioButton12, this, &TForm2::RadioButton12Click);

    // Cancel is first in the tab order: the first opening starts there, as every later
    // one does after FormClose.
    Button1->setFocus();
    FormCreate();
}

void TForm2::FormCreate()
{
    QRadioButton *const radios[] = {RadioButton1, RadioButton2,  RadioButton3,  RadioButton4,
                                    RadioButton5, RadioButton6,  RadioButton7,  RadioButton8,
                                    RadioButton9, RadioButton10, RadioButton11, RadioButton12};
    RadioCount = 0;
    for (QRadioButton *radio : radios)
        RadioSlots[RadioCount++] = radio;
    CheckSlots[0] = CheckBox2;
    CheckCount = 1;
    ComboCount = 0;
    EditCount = 0;
    for (int c = 0; c < headingClassCount; ++c) {
        const HeadingControls heading = headingControls(c);
        ComboSlots[ComboCount++] = heading.face;
        EditSlots[EditCount++] = heading.size;
    }

    // The font lists are filled when first needed (fillFontLists()).
    CommitControls();
}

void TForm2::fillFontLists()
{
    if (m_fontListsFilled)
        return;
    m_fontListsFilled = true;
    // A list's delegate makes its popup and the list view in it, which nothing shows
    // before the dialog does: the start of the program does not make them.
    for (QComboBox *fonts : {ComboBox1, ComboBox2, ComboBox3}) {
        fonts->setItemDelegate(new FixedHeightItemDelegate(fontItemHeight, fonts));
        ListPopupStyle::install(fonts);
    }
    // The screen's font names, sorted, each once, in each list. Reading them opens every
    // installed face, which the start of the program does not wait for: the first showing
    // of the dialog or the first run does.
    // One list of names for the three: item models of their own would hold three copies
    // of every name, a few hundred bytes each, for as long as the program runs. None of
    // the lists is editable, and each keeps its own choice.
    auto *names = new QStringListModel(FontIndex::instance().screenFontNames(), this);
    for (QComboBox *fonts : {ComboBox3, ComboBox2, ComboBox1}) {
        fonts->setModel(names);
        fonts->setCurrentIndex(0);
    }
    // The lists were empty when FormCreate committed them: their first name is the
    // committed choice, as it is in a list filled at creation.
    for (std::int32_t i = 0; i < ComboCount; ++i) {
        if (SavedCombo[i] < 0)
            SavedCombo[i] = ComboSlots[i]->currentIndex();
    }
}

void TForm2::setVisible(bool visible)
{
    if (visible)
        fillFontLists();
    QDialog::setVisible(visible);
}

TForm2::HeadingControls TForm2::headingControls(int charsetClass) const
{
    Q_ASSERT(charsetClass >= 0 && charsetClass < headingClassCount);
    const HeadingControls headings[headingClassCount] = {{RadioButton8, ComboBox1, Edit1},
                                                         {RadioButton10, ComboBox2, Edit2},
                                                         {RadioButton12, ComboBox3, Edit3}};
    return headings[charsetClass];
}

void TForm2::Button2Click()
{
    commitAndClose();
}

void TForm2::Button1Click()
{
    closeWithoutCommitting();
}

void TForm2::commitAndClose()
{
    // Every size edit, enabled or not, must convert before anything is committed; the
    // conversion error ends the handler with the dialog still open.
    for (std::int32_t i = 0; i < EditCount; ++i) {
        if (strToInt(EditSlots[i]->text()) < smallestHeadingSize)
            EditSlots[i]->setText(replacedHeadingSize);
    }
    CommitControls();
    accept();
}

void TForm2::closeWithoutCommitting()
{
    reject();
}

void TForm2::FormClose()
{
    RevertControls();
    PageControl1->setCurrentWidget(TabSheet1);
    Button1->setFocus();
}

void TForm2::enableHeadingChoice(int charsetClass, bool specified)
{
    const HeadingControls heading = headingControls(charsetClass);
    // The standard face's name, and the "pt" after the size edit.
    QLabel *const standardFace[headingClassCount] = {Label2, Label5, Label8};
    QLabel *const unit[headingClassCount] = {Label1, Label4, Label7};
    setEnabledAll({heading.face, heading.size, unit[charsetClass]}, specified);
    standardFace[charsetClass]->setEnabled(!specified);
}

void TForm2::RadioButton7Click()
{
    enableHeadingChoice(0, false);
}

void TForm2::RadioButton8Click()
{
    enableHeadingChoice(0, true);
}

void TForm2::RadioButton9Click()
{
    enableHeadingChoice(1, false);
}

void TForm2::RadioButton10Click()
{
    enableHeadingChoice(1, true);
}

void TForm2::RadioButton11Click()
{
    enableHeadingChoice(2, false);
}

void TForm2::RadioButton12Click()
{
    enableHeadingChoice(2, true);
}

void TForm2::CommitControls()
{
    saveRadioStates(RadioSlots, RadioCount, SavedRadio);
    for (std::int32_t i = 0; i < CheckCount; ++i)
        SavedCheck[i] = CheckSlots[i]->isChecked();
    for (std::int32_t i = 0; i < ComboCount; ++i)
        SavedCombo[i] = ComboSlots[i]->currentIndex();
    for (std::int32_t i = 0; i < EditCount; ++i)
        SavedEdit[i] = strToInt(EditSlots[i]->text());
}

void TForm2::RevertControls()
{
    restoreRadioStates(RadioSlots, RadioCount, SavedRadio);
    for (std::int32_t i = 0; i < CheckCount; ++i)
        CheckSlots[i]->setChecked(SavedCheck[i]);
    for (std::int32_t i = 0; i < ComboCount; ++i)
        ComboSlots[i]->setCurrentIndex(SavedCombo[i]);
    // Plain decimal: a size typed as "09" comes back as "9".
    for (std::int32_t i = 0; i < EditCount; ++i)
        EditSlots[i]->setText(QString::number(SavedEdit[i]));
}

void TForm2::done(int result)
{
    runGuarded([this] { FormClose(); });
    QDialog::done(result);
}
