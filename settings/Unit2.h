#pragma once

#include <QDialog>

#include <cstdint>

#include "settings/CommittedSlots.h"
#include "ui_Unit2.h"

// The environment dialog: the heading font of each charset class, and the direction and
// pitch filters and the ANSI-ahead option of the SHIFTJIS class. The run reads its
// controls; OK commits them and every close puts the committed values back.
class TForm2 : public QDialog, public Ui::TForm2
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    // The layout's handlers. OK, Cancel and the radios call what they do by name.
    void FormCreate();
    void Button2Click(); // OK: commitAndClose()
    void Button1Click(); // Cancel: closeWithoutCommitting()
    void FormClose();
    void RadioButton7Click();
    void RadioButton8Click();
    void RadioButton9Click();
    void RadioButton10Click();
    void RadioButton11Click();
    void RadioButton12Click();

    void CommitControls();
    void RevertControls();

    // Fills the three heading-font lists with the screen's font names, once: at the first
    // showing, or before a run reads them.
    void fillFontLists();

    // The filters of the SHIFTJIS class, read where the font list is built. Vertical
    // and proportional are what is left when neither of their radios is checked.
    bool directionBoth() const { return RadioButton3->isChecked(); }
    bool directionHorizontal() const { return RadioButton1->isChecked(); }
    bool pitchBoth() const { return RadioButton6->isChecked(); }
    bool pitchFixed() const { return RadioButton4->isChecked(); }
    // The ANSI sample goes ahead of the SHIFTJIS one.
    bool ansiAhead() const { return CheckBox2->isChecked(); }

    // The heading font of one charset class; the pages run in the order of the class
    // numbers (symbol, ANSI, SHIFTJIS).
    struct HeadingControls
    {
        QRadioButton *specified; // unchecked: the standard heading font
        QComboBox *face;
        QLineEdit *size;
    };
    static constexpr int headingClassCount = 3;
    HeadingControls headingControls(int charsetClass) const;

    // The committed settings: slot i of a kind belongs to saved value i of that kind.
    QRadioButton *RadioSlots[slotCapacity] = {};
    QCheckBox *CheckSlots[slotCapacity] = {};
    QComboBox *ComboSlots[slotCapacity] = {};
    QLineEdit *EditSlots[slotCapacity] = {};
    std::int32_t RadioCount = 0;
    std::int32_t CheckCount = 0;
    std::int32_t ComboCount = 0;
    std::int32_t EditCount = 0;
    bool SavedRadio[slotCapacity] = {};
    bool SavedCheck[slotCapacity] = {};
    std::int32_t SavedCombo[slotCapacity] = {}; // -1: nothing selected
    std::int32_t SavedEdit[slotCapacity] = {};

    void setVisible(bool visible) override;

protected:
    // Accept, reject, Esc and the close box all end here.
    void done(int result) override;

private:
    // OK: every size edit must convert, a size below the smallest becomes 9, then the
    // controls are committed and the dialog closes. A size that does not convert throws
    // before anything is committed, so the dialog stays open.
    void commitAndClose();
    void closeWithoutCommitting();
    // The heading font of a class is the standard face or the one chosen in its list:
    // the controls of the chosen one are enabled, the other's greyed.
    void enableHeadingChoice(int charsetClass, bool specified);

    bool m_fontListsFilled = false;
};

extern TForm2 *Form2;
